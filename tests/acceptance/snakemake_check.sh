#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Snakemake workflow of workflow/ over a tree of run folders: one job per folder, and
# its merged summary, peak table and extracted files must equal those of one capsift -r over
# the tree; run a second time, it finds nothing to do; a run folder named with braces, which
# Snakemake cannot name, is refused. Skipped (status 77) without snakemake.
# Usage: snakemake_check.sh CAPSIFT MAKE_EXAMPLE_RUN WORKFLOW-DIR REAL_SAMPLES WORK
set -euo pipefail
capsift=$(realpath -- "$1") make_example_run=$(realpath -- "$2") workflow=$(realpath -- "$3")
real_samples=$4 work=$5
command -v snakemake >/dev/null || { echo "skipped: snakemake is not installed (Debian package snakemake)"; exit 77; }
source "$(dirname -- "$0")/workflow_common.sh"

rm -rf -- "$work"
mkdir -p -- "$work"
work=$(cd -- "$work" && pwd)
make_tree "$work/tree" "$make_example_run" "$real_samples"
reference_run "$capsift" "$work/tree" "$work/extracted" "$work/reference" -size auto
run_snakemake "$workflow" "$capsift" "$work/tree" "$work/extracted" "$work/snakemake" --cores 4
same_as_reference "$work/reference" "$work/extracted"
run_snakemake "$workflow" "$capsift" "$work/tree" "$work/extracted" "$work/snakemake" --cores 4 --dry-run
grep -q 'Nothing to be done' "$work/snakemake/snakemake.out" || {
    cat "$work/snakemake/snakemake.out"; echo "a second run would extract again"; exit 1; }
# A run folder whose name holds a brace is refused before anything runs.
mkdir -- "$work/tree/plate {3}"
if run_snakemake "$workflow" "$capsift" "$work/tree" "$work/braces" "$work/snakemake" --cores 4 >/dev/null ||
    ! grep -qF 'a name with braces cannot be a file name' "$work/snakemake/snakemake.out" || [ -e "$work/braces/txt" ]; then
    cat "$work/snakemake/snakemake.out"; echo "a folder named with braces is not refused"; exit 1
fi
rmdir -- "$work/tree/plate {3}"
echo "the Snakemake workflow extracts $(find "$work/tree" -mindepth 1 -maxdepth 1 -type d | wc -l) run folders as one capsift -r"
