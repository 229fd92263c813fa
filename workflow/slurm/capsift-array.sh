#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One task of the Slurm job array that extracts a tree of run folders: task N takes the N-th
# run folder of the list that capsift-submit.sh wrote (NUL-separated absolute paths) and
# runs `capsift -strict -r -j $SLURM_CPUS_PER_TASK` over it, with its run log, trace file,
# summary table and peak table in OUTPUT/runs/FOLDER/ and its extracted files in
# OUTPUT/txt/FOLDER/, just where one `capsift -r -idpath TREE -odpath OUTPUT/txt` would put them. The task's exit
# status is capsift's: 2 when a sample of the folder was not extracted (its summary says
# which). Slurm runs a copy of this script, so it calls nothing beside it.
# Usage: sbatch --array=1-N capsift-array.sh RUN-FOLDER-LIST OUTPUT [CAPSIFT-OPTION...]
#SBATCH --job-name=capsift
#SBATCH --cpus-per-task=4
set -euo pipefail

list=$1 output=$2
shift 2
run=""
IFS= read -r -d '' run < <(sed -z -n "${SLURM_ARRAY_TASK_ID:?not a task of a job array}p" -- "$list") || true
[ -n "$run" ] || { echo "capsift-array: no run folder $SLURM_ARRAY_TASK_ID in $list" >&2; exit 1; }
folder=$(basename -- "$run")
mkdir -p -- "$output/txt" "$output/runs/$folder"
cd -- "$output/runs/$folder"
exec capsift -strict -r -j "${SLURM_CPUS_PER_TASK:-1}" -idpath "$run/" -odpath "$output/txt/$folder/" \
    -summary summary.tsv -peaks peaks.tsv "$@"
