#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Submits the extraction of a tree of run folders to Slurm: a job array of one task per
# folder directly below TREE (capsift-array.sh), then a job that merges the tasks' summary
# tables into OUTPUT/summary.tsv once every task has ended (merge_tables.sh). Prints the
# two job numbers. The folders are listed once, into OUTPUT/run-folders; each task's Slurm
# output goes to OUTPUT/slurm-JOB_TASK.out. Slurm's own settings (partition, time, the
# processors per task) come from sbatch's environment (SBATCH_PARTITION, SBATCH_TIMELIMIT,
# ...) or the #SBATCH lines of capsift-array.sh.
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
tables=()
while IFS= read -r -d '' run; do
    [ "$run" != "$output" ] || continue
    printf '%s\0' "$run"
    tables+=("$output/runs/$(basename -- "$run")/summary.tsv")
done < <(find "$tree" -mindepth 1 -maxdepth 1 -type d -print0 | LC_ALL=C sort -z) >"$list"
[ ${#tables[@]} -gt 0 ] || { echo "$program: no run folder below $tree" >&2; exit 1; }

array=$(sbatch --parsable --array="1-${#tables[@]}" --chdir="$output" --output='slurm-%A_%a.out' \
    "$here/capsift-array.sh" "$list" "$output" "$@")
array=${array%%;*}
merge=$(sbatch --parsable --job-name=capsift-merge --dependency="afterany:$array" --chdir="$output" \
    --output='slurm-%j.out' "$here/../merge_tables.sh" "$output/summary.tsv" "${tables[@]}")
echo "job array $array: ${#tables[@]} run folders; job $merge merges their summaries into $output/summary.tsv"
