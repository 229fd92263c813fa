#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# capsift-plot against base pairs: a sample extracted and sized by capsift (a generated
# sample of the example generator) is drawn from its analysed traces and its computed
# peak file into a PNG picture; a computed peak file without matched standard fragments
# is refused with status 1 and no picture. Drawn as SVG, the picture's texts tell what a
# person sees: the title (sample, well, standard, dyes drawn, from the sample's files or
# its summary line), the legend of --dye, the axis of --range, a y axis from 0 unless the
# trace goes below, and the labels of the called alleles of --alleles (the example run's
# ladder, called by capsift -alleles). Wrong flags end with status 2. Skipped (status 77)
# without gnuplot.
# Usage: plot_sized_check.sh CAPSIFT MAKE_EXAMPLE_RUN PLOT_SCRIPT
set -euo pipefail
capsift=$1 make_example_run=$2 plot=$3
command -v gnuplot >/dev/null || { echo "gnuplot is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_example_run" input >/dev/null
"$capsift" -batch -idpath input -odpath output -size auto -summary summary.tsv >/dev/null
sample=$(ls output/D01_*_CPeakData.dat)
sample=${sample%_CPeakData.dat}
"$plot" "${sample}_ScanData.dat" "${sample}_CPeakData.dat" sized.png
[ "$(head -c 8 sized.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || {
    echo "sized.png is no PNG picture"; exit 1; }
printf 'dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size\n0\tA\t10\t100\t5\t15\t900\t\t\n' >unsized.dat
status=0
"$plot" "${sample}_ScanData.dat" unsized.dat unsized.png 2>err.txt || status=$?
[ "$status" = 1 ] && [ ! -e unsized.png ] && grep -q 'no matched standard fragments' err.txt || {
    echo "an unsized sample: status $status, $(cat err.txt)"; exit 1; }

# The texts of an SVG picture, one a line.
texts() { sed -n 's/.*<text[^>]*>\(<tspan[^>]*>\)\{0,1\}\([^<]*\)<.*/\2/p' "$1"; }
expect_text() {
    texts "$1" | grep -qxF -- "$2" || { echo "$1 lacks the text '$2'; it has:"; texts "$1"; exit 1; }
}
"$plot" "${sample}_ScanData.dat" "${sample}_CPeakData.dat" all.svg
expect_text all.svg "K0001-04 (well D01)   standard of 16 fragments, 35-500 bp, in ROX   5-FAM, JOE, NED, ROX"
"$plot" --summary summary.tsv --dye 1 --dye ROX --range 100-300 "${sample}_ScanData.dat" "${sample}_CPeakData.dat" some.svg
expect_text some.svg "K0001-04 (well D01)   standard GS500ROX   5-FAM, ROX"
expect_text some.svg " 100"
expect_text some.svg " 300"
! texts some.svg | grep -qx -e JOE -e NED -e ' 50' -e ' 350' || { echo "some.svg draws more than asked:"; texts some.svg; exit 1; }
# The raw traces stay above 0: the axis starts at 0; a trace below 0 takes the axis with it.
"$plot" --range 500-1000 "${sample}_RawData.dat" raw.svg
[ "$(texts raw.svg | grep -xE ' ?-?[0-9]+' | head -n 1)" = " 0" ] || { echo "raw.svg: the y axis does not start at 0"; texts raw.svg; exit 1; }
printf '0\t100\n1\t-600\n2\t900\n' >below.dat
"$plot" below.dat below.svg
texts below.svg | grep -qxE ' ?-[0-9]+' || { echo "below.svg: no y axis below 0"; texts below.svg; exit 1; }
# The allele ladder of the run, called: each called allele of its first dye is labelled.
"$capsift" -batch -idpath input -odpath called -size auto -alleles ProfilerPlus >/dev/null
ladder=$(ls called/A01_*_Alleles.dat)
ladder=${ladder%_Alleles.dat}
"$plot" --dye 1 --alleles "${ladder}_Alleles.dat" "${ladder}_ScanData.dat" "${ladder}_CPeakData.dat" ladder.svg
awk -F'\t' 'NR > 1 && $7 == "called" && $2 == 0 { print $6 }' "${ladder}_Alleles.dat" | sort >called.txt
[ -s called.txt ] || { echo "the ladder has no called allele in its first dye"; exit 1; }
texts ladder.svg | sort | comm -23 called.txt - >unlabelled.txt
[ ! -s unlabelled.txt ] || { echo "ladder.svg lacks the labels $(tr '\n' ' ' <unlabelled.txt)"; exit 1; }
for wrong in "--dye 5" "--dye LIZ" "--range 300-100" "--range 1-2-3" "--colour red"; do
    status=0
    read -ra flags <<<"$wrong"
    "$plot" "${flags[@]}" "${sample}_ScanData.dat" "${sample}_CPeakData.dat" wrong.png 2>err.txt || status=$?
    [ "$status" = 2 ] && [ ! -e wrong.png ] || { echo "$wrong: status $status, $(cat err.txt)"; exit 1; }
done
status=0
"$plot" --range 600-700 "${sample}_ScanData.dat" "${sample}_CPeakData.dat" none.png 2>err.txt || status=$?
[ "$status" = 1 ] && grep -q 'no scan' err.txt || { echo "a range beyond the sizes: status $status, $(cat err.txt)"; exit 1; }
echo "capsift-plot draws a sized sample against base pairs, its dyes and ranges as asked"
