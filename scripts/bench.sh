#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The batch benchmark: builds capsift and the benchmark in a release build directory
# of their own, generates a run folder of 200 samples below it, copies the real sample
# files of ../shared/real-samples four times each when that folder is there, and
# prints the medians of capsift -batch -traceoff -j N on each corpus, for N = 1, 2, 4
# and 8, against the floor of N threads reading the same input and writing the same
# output bytes from memory, both pinned to N processors (as taskset pins a program), the
# ratios, the speed-up over -j 1, a single-file call against /bin/true, the peak
# resident memory of each N, what "-size auto" adds to the generated folder and to
# copies of the real .fsa files (of ../shared/real-samples and ../shared/real-runs), each
# also against the floor of the sized run (its output, one more file a sample), what
# "-alleles" of its kit adds to "-size auto" on four copies of each run folder of
# ../shared/real-runs, what "-report" adds to "-size auto" on the real .fsa files and the
# report's size for 96 samples, and whether each goal holds. With --profile it then counts
# where capsift spends its instructions (valgrind's callgrind, over a folder of 20 samples)
# and prints the top functions, and the instructions that "-size auto" adds on that folder
# and on the real .fsa files, that "-report" adds to "-size auto" there, and that
# "-alleles" adds to "-size auto" on each real run, figures that the machine's load does
# not change.
# Usage: scripts/bench.sh [--profile] [--runs R] [--samples N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
profile=0
options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --profile) profile=1; shift ;;
        --runs|--samples) options+=("$1" "$2"); shift 2 ;;
        *) echo "usage: scripts/bench.sh [--profile] [--runs R] [--samples N]" >&2; exit 1 ;;
    esac
done
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAPSIFT_WERROR=ON -DCAPSIFT_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target capsift batch_bench peak_rss >/dev/null
build_path=$(cd "$build" && pwd)
capsift=$build_path/capsift/capsift
work=$build_path/batch-bench-run

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
real=../shared/real-samples
if [ -d "$real" ]; then
    options+=(--real "$real")
fi
if [ -d ../shared/real-runs ]; then
    options+=(--real-runs ../shared/real-runs)
fi
"$build/bench/batch_bench" "$capsift" "$build/tests/peak_rss" "$work" "${options[@]}"

if [ "$profile" = 1 ]; then
    profile_work=$work-profile
    "$build/bench/batch_bench" "$capsift" "$build/tests/peak_rss" "$profile_work" \
        --samples 20 --runs 1 >/dev/null
    cd "$profile_work/generated"
    valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
        "$capsift" -batch -traceoff -idpath input/ -odpath profile-out/ \
        >/dev/null 2>&1
    echo
    echo "where capsift spends its instructions (callgrind, 20 samples):"
    # The per-function table of callgrind_annotate, with the lines of inlined code
    # added up under the function they were inlined into.
    callgrind_annotate callgrind.out 2>/dev/null |
        awk '/file:function/ && !done { table = 1; getline; next }
            table && /^$/ { table = 0; done = 1 } table' |
        sed -E 's/^ *([0-9,]+) \([^)]*\) +[^:]*:/\1\t/; s/ \[[^]]*\]$//' |
        sed -E 's/\(anonymous namespace\):://g; s/<\(std::endian\)1234>//g; s/\(.*$//' |
        awk -F'\t' '{ gsub(",", "", $1); sum[$2] += $1; total += $1 }
            END { for (f in sum) printf "%6.1f%%  %s\n", 100 * sum[f] / total, f }' |
        sort -rn | sed -n 1,12p
    # The instructions of a run, with and without -size auto.
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file=count.out "$capsift" -batch -traceoff \
            -idpath "$1" -odpath count-out/ "${@:2}" >/dev/null 2>&1
        awk '/^(summary|totals):/ { print $2; exit }' count.out
    }
    echo
    echo "instructions that -size auto adds (callgrind):"
    for corpus in "$profile_work/generated/input" "$work/real-fsa/input"; do
        [ -d "$corpus" ] || continue
        plain=$(instructions "$corpus/")
        sized=$(instructions "$corpus/" -size auto)
        awk -v p="$plain" -v s="$sized" -v c="$(basename "$(dirname "$corpus")")" \
            'BEGIN { printf "  %-10s %14d without, %14d with -size auto: %.3f\n", c, p, s, s / p }'
    done
    echo
    echo "instructions that -report adds to -size auto (callgrind):"
    if [ -d "$work/real-fsa/input" ]; then
        sized=$(instructions "$work/real-fsa/input/" -size auto)
        reported=$(instructions "$work/real-fsa/input/" -size auto -report count-report.html)
        awk -v s="$sized" -v r="$reported" \
            'BEGIN { printf "  %-10s %14d with -size auto, %14d with -report: %.3f\n", "real-fsa", s, r, r / s }'
    fi
    echo
    echo "instructions that -alleles adds to -size auto (callgrind):"
    for corpus in "$work"/run-*/input; do
        [ -d "$corpus" ] || continue
        run=$(basename "$(dirname "$corpus")")
        kit=${run#run-}
        sized=$(instructions "$corpus/" -size auto)
        called=$(instructions "$corpus/" -alleles "${kit%%-*}")
        awk -v s="$sized" -v a="$called" -v c="$run" \
            'BEGIN { printf "  %-24s %14d with -size auto, %14d with -alleles: %.3f\n", c, s, a, a / s }'
    done
fi
