#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds capsift and waitexec with their tests and runs every test.
# Usage: scripts/test.sh [build-directory] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
# What the build and the tests need; python3-biopython serves the real-sample check, tmux
# the check of capsift at a terminal, gnuplot-nox the checks of capsift-plot.
scripts/install_packages.sh cmake g++ make libgtest-dev python3 python3-biopython tmux gnuplot-nox
# The tests are switched on explicitly: scripts/example.sh builds the same directory
# without them, and the cache would otherwise keep them off.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAPSIFT_WERROR=ON -DCAPSIFT_TESTS=ON "$@"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
