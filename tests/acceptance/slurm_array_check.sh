#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Slurm array job of workflow/slurm on a one-node Slurm that this check starts itself
# (munged, slurmctld and slurmd on localhost, with a private key, configuration and state
# in WORK): it extracts a tree of run folders, one task per folder, and its merged summary
# and extracted files must equal those of one capsift -r over the tree. Every daemon it
# started is stopped when it ends, however it ends. Skipped (status 77), with the reason,
# where Slurm or munge is not installed, as a user other than root (slurmd runs the jobs as
# their users), or where the daemons do not come up; in CI (CI=true) that last one fails.
# Usage: slurm_array_check.sh CAPSIFT MAKE_EXAMPLE_RUN WORKFLOW-DIR REAL_SAMPLES WORK
set -euo pipefail
capsift=$(realpath -- "$1") make_example_run=$(realpath -- "$2") workflow=$(realpath -- "$3")
real_samples=$4 work=$5
for command in munged slurmctld slurmd sbatch sinfo squeue scancel; do
    command -v "$command" >/dev/null || {
        echo "skipped: $command is not installed (Debian packages slurm-wlm and munge)"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "skipped: starting slurmd needs root"; exit 77; }
source "$(dirname -- "$0")/workflow_common.sh"

rm -rf -- "$work"
mkdir -p -- "$work/munge" "$work/state" "$work/spool"
work=$(cd -- "$work" && pwd)
socket=$work/munge/socket
if [ ${#socket} -gt 100 ]; then  # the length of a socket's path is bounded
    socket=$(mktemp -d)/munge.socket
fi
daemons=()
# Cancels this cluster's jobs and stops the daemons: TERM, and KILL to those still there
# after ten seconds.
stop_daemons() {
    timeout 10 scancel --user="$(id -un)" 2>/dev/null || true
    if [ ${#daemons[@]} -gt 0 ]; then
        kill "${daemons[@]}" 2>/dev/null || true
        (sleep 10; kill -KILL "${daemons[@]}" 2>/dev/null) &
        local watchdog=$!
        wait "${daemons[@]}" 2>/dev/null || true
        kill "$watchdog" 2>/dev/null || true
    fi
    [ "$socket" = "$work/munge/socket" ] || rm -rf -- "$(dirname -- "$socket")"
}
trap stop_daemons EXIT
trap 'exit 1' INT TERM HUP
cannot_start() {
    echo "$1; the logs are in $work"
    if [ "${CI:-}" = true ]; then exit 1; fi
    echo "skipped: Slurm cannot start here"
    exit 77
}

# Two ports that nothing listens on.
ports=()
port=$((20000 + RANDOM % 20000))
while [ ${#ports[@]} -lt 2 ]; do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || ports+=("$port")
    port=$((port + 1))
done

chmod 700 -- "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/key"
chmod 600 -- "$work/munge/key"
munged -F -f --socket="$socket" --key-file="$work/munge/key" --log-file="$work/munge/log" \
    --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" 2>>"$work/munge/log" &
daemons+=($!)
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<CONF
ClusterName=capsift
SlurmctldHost=${HOSTNAME%%.*}(127.0.0.1)
SlurmUser=root
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
MailProg=/bin/true
SwitchType=switch/none
NodeName=capsift1 NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=32 State=UNKNOWN
PartitionName=capsift Nodes=ALL Default=YES MaxTime=2 State=UP
CONF
for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || cannot_start "munged did not start"
slurmctld -D -f "$SLURM_CONF" 2>>"$work/slurmctld.log" &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N capsift1 2>>"$work/slurmd.log" &
daemons+=($!)
for _ in $(seq 100); do [ "$(sinfo -h -o %T 2>/dev/null)" = idle ] && break; sleep 0.2; done
[ "$(sinfo -h -o %T 2>/dev/null)" = idle ] || cannot_start "the Slurm node did not come up"

make_tree "$work/tree" "$make_example_run" "$real_samples"
reference_run "$capsift" "$work/tree" "$work/extracted" "$work/reference" -size auto
PATH=$(dirname -- "$capsift"):$PATH
"$workflow/slurm/capsift-submit.sh" "$work/tree" "$work/extracted" -size auto | tee "$work/submitted"
for _ in $(seq 600); do  # at most two minutes for every job of this cluster
    [ -n "$(squeue -h 2>/dev/null)" ] || break
    sleep 0.2
done
[ -z "$(squeue -h 2>/dev/null)" ] || { echo "the jobs did not end in two minutes"; exit 1; }

folders=$(find "$work/tree" -mindepth 1 -maxdepth 1 -type d | wc -l)
tables=$(find "$work/extracted/runs" -mindepth 2 -maxdepth 2 -name summary.tsv | wc -l)
[ "$folders" = "$tables" ] || { echo "$tables summary tables of $folders run folders"; exit 1; }
same_as_reference "$work/reference" "$work/extracted"
echo "the Slurm array job extracts $folders run folders as one capsift -r"

# The Snakemake workflow, its jobs submitted to the same Slurm.
if command -v snakemake >/dev/null; then
    mv -- "$work/extracted" "$work/extracted-by-array"
    run_snakemake "$workflow" "$capsift" "$work/tree" "$work/extracted" "$work/snakemake" --jobs 8 \
        --cluster "sbatch --parsable --cpus-per-task={threads} --output=/dev/null" --latency-wait 10
    same_as_reference "$work/reference" "$work/extracted"
    echo "the Snakemake workflow on Slurm extracts $folders run folders as one capsift -r"
else
    echo "note: snakemake is not installed: the workflow on Slurm is left out"
fi
