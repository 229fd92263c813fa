#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Submits the extraction of a tree of run folders to Slurm: a job array of one task per
# folder directly below TREE (capsift-array.sh), then two jobs that merge the tasks' summary
# tables into OUTPUT/summary.tsv and their peak tables into OUTPUT/peaks.tsv once every task
# has ended (merge_tables.sh). Prints the job numbers. The folders are listed once, into
# OUTPUT/run-folders; each task's Slurm output goes to OUTPUT/slurm-JOB_TASK.out. Slurm's own
# settings (partition, time, the processors per task) come from sbatch's environment
# (SBATCH_PARTITION, SBATCH_TIMELIMIT, ...) or the #SBATCH lines of capsift-array.sh.
# Usage: workflow/slurm/capsift-submit.sh TREE OUTPUT [CAPSIFT-OPTION...]
set -euo pipefail

program=$(basename -- "$0")
[ $# -ge 2 ] || { echo "usage: $program TREE OUTPUT [CAPSIFT-OPTION...]" >&2; exit 2; }
here=$(cd -- "$(dirname -- "$0")" && pwd)
tree=$(cd -- "$1" && pwd)
mkdir -p -- "$2"
output=$(cd -- "$2" && pwd)
shift 2

list=$output/run-folders
folders=()
while IFS= read -r -d '' run; do
    [ "$run" != "$output" ] || continue
    printf '%s\0' "$run"
    folders+=("$output/runs/$(basename -- "$run")")
done < <(find "$tree" -mindepth 1 -maxdepth 1 -type d -print0 | LC_ALL=C sort -z) >"$list"
[ ${#folders[@]} -gt 0 ] || { echo "$program: no run folder below $tree" >&2; exit 1; }

array=$(sbatch --parsable --array="1-${#folders[@]}" --chdir="$output" --output='slurm-%A_%a.out' \
    "$here/capsift-array.sh" "$list" "$output" "$@")
array=${array%%;*}
echo "job array $array: ${#folders[@]} run folders"
for table in summary.tsv peaks.tsv; do
    merge=$(sbatch --parsable --job-name=capsift-merge --dependency="afterany:$array" --chdir="$output" \
        --output='slurm-%j.out' "$here/../merge_tables.sh" "$output/$table" "${folders[@]/%//$table}")  # FOLDER/TABLE each
    echo "job ${merge%%;*} merges their tables into $output/$table"
done
