#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds capsift, writes the synthetic example run folder and extracts it in batch
# mode. Everything lands below the build directory, never in the source tree.
# Usage: scripts/example.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
scripts/install_packages.sh cmake g++ make
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAPSIFT_WERROR=ON -DCAPSIFT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target capsift make_example_run >/dev/null
example=$(cd "$build" && pwd)/example-run
rm -rf "$example"
mkdir -p "$example"
"$build/example/make_example_run" "$example/input"
cd "$example"
"../capsift/capsift" -batch -idpath input -odpath output -summary summary.tsv -size auto
echo
echo "Input samples:  $example/input"
echo "Output files:   $example/output"
echo "Run log:        $example/log.txt"
echo "Trace file:     $example/trace.txt"
echo "Summary table:  $example/summary.tsv"
