# SPDX-License-Identifier: MIT
# What the checks of the Slurm array job and of the Snakemake workflow share, sourced by
# both: the tree of run folders they extract (the example run twice, once in a subfolder,
# under names with blanks and brackets, and the run folders of the real samples when they
# are there), the one `capsift -r` over that tree that they must match, and the comparison
# of their merged summary and extracted files with that run's.

# make_tree TREE MAKE_EXAMPLE_RUN REAL_SAMPLES: the run folders, one per directory below TREE.
make_tree() {
    local tree=$1 make_example_run=$2 real_samples=$3
    mkdir -p -- "$tree"
    "$make_example_run" "$tree/plate 1 [example]" >/dev/null
    "$make_example_run" "$tree/plate 1 [example]/rerun (2)" >/dev/null
    if [ -d "$real_samples" ]; then
        local folder
        for folder in "$real_samples"/*/; do
            cp -R -- "$folder" "$tree/"
        done
    else
        echo "note: $real_samples is absent: the real samples are left out"
    fi
}

# reference_run CAPSIFT TREE OUTPUT WORK CAPSIFT-OPTION...: one capsift -r over TREE into
# OUTPUT/txt, its summary table WORK/summary.tsv and peak table WORK/peaks.tsv; OUTPUT is
# then moved to WORK/output, so that the workflow can write the same paths.
reference_run() {
    local capsift=$1 tree=$2 output=$3 work=$4
    shift 4
    mkdir -p -- "$work" "$output"
    (cd -- "$work" && "$capsift" -r -idpath "$tree/" -odpath "$output/txt/" -summary summary.tsv -peaks peaks.tsv "$@" >/dev/null)
    mv -- "$output" "$work/output"
}

# without_run_positions TABLE: the table's lines without the columns that count within one
# run (number, log_first, log_last: a run of one folder counts from 1), sorted.
without_run_positions() {
    awk -F'\t' -v OFS='\t' '
        NR == 1 { for (i = 1; i <= NF; ++i) if ($i != "number" && $i != "log_first" && $i != "log_last") keep[++n] = i }
        { line = $keep[1]; for (k = 2; k <= n; ++k) line = line OFS $keep[k]; print line }' <"$1" | LC_ALL=C sort
}

# run_snakemake WORKFLOW-DIR CAPSIFT TREE OUTPUT WORK SNAKEMAKE-OPTION...: the Snakemake
# workflow over TREE into OUTPUT, with WORK as Snakemake's working directory; its settings
# go in a configuration file (JSON is YAML), which takes any path as it is.
run_snakemake() {
    local workflow=$1 capsift=$2 tree=$3 output=$4 work=$5
    shift 5
    mkdir -p -- "$work"
    python3 -c 'import json, sys; print(json.dumps(dict(tree=sys.argv[1], output=sys.argv[2],
        options="-size auto", threads=2, capsift=sys.argv[3])))' "$tree" "$output" "$capsift" >"$work/config.json"
    snakemake --snakefile "$workflow/Snakefile" --directory "$work" --configfile "$work/config.json" \
        "$@" >"$work/snakemake.out" 2>&1 || { cat "$work/snakemake.out"; return 1; }
}

# same_as_reference WORK OUTPUT: the merged summary and peak table of OUTPUT hold the lines
# of the reference run's WORK/summary.tsv and WORK/peaks.tsv, and OUTPUT/txt the same files,
# byte for byte.
same_as_reference() {
    local work=$1 output=$2 table
    for table in summary.tsv peaks.tsv; do
        [ -s "$output/$table" ] || { echo "no merged table $output/$table"; return 1; }
        diff <(without_run_positions "$work/$table") <(without_run_positions "$output/$table") || {
            echo "the merged $table differs from one capsift -r over the tree (above)"; return 1; }
    done
    diff -r -- "$work/output/txt" "$output/txt" || { echo "the extracted files differ (above)"; return 1; }
    echo "$(($(wc -l <"$output/summary.tsv") - 1)) summary lines, $(($(wc -l <"$output/peaks.tsv") - 1)) peaks" \
        "and $(find "$output/txt" -type f | wc -l) files as one capsift -r"
}
