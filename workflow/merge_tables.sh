#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Merges the tables of several capsift runs (their summary tables, or any tab-separated
# tables of one header line) into one table: the header once, then the lines of every table
# in the order given, unchanged. The tables must share their header, else nothing is
# written; a table that is missing is named on standard error and left out, and the status
# is then 1. The merged table is written beside OUTPUT first and then renamed, so OUTPUT is
# always whole. Used by the Slurm array job and by the Snakemake workflow of this folder.
# Usage: workflow/merge_tables.sh OUTPUT TABLE...
set -euo pipefail

program=$(basename -- "$0")
[ $# -ge 2 ] || { echo "usage: $program OUTPUT TABLE..." >&2; exit 2; }
output=$1
shift
merged=$(mktemp -- "$output.XXXXXX")
trap 'rm -f -- "$merged"' EXIT

status=0 header="" first=""
for table in "$@"; do
    line=""
    if [ ! -r "$table" ] || ! IFS= read -r line <"$table"; then
        echo "$program: no table in $table: left out" >&2
        status=1
        continue
    fi
    if [ -z "$first" ]; then
        first=$table header=$line
        printf '%s\n' "$header" >"$merged"
    elif [ "$line" != "$header" ]; then
        echo "$program: $table has other columns than $first: nothing merged" >&2
        exit 1
    fi
    tail -n +2 -- "$table" >>"$merged"
done
[ -n "$first" ] || { echo "$program: no table to merge" >&2; exit 1; }
chmod "$(printf %o $((0666 & ~$(umask))))" -- "$merged"  # as a new file would be
mv -- "$merged" "$output"
trap - EXIT
exit "$status"
