#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# capsift-plot against base pairs: a sample extracted and sized by capsift (a generated
# sample of the example generator) is drawn from its analysed traces and its computed
# peak file into a PNG picture; a computed peak file without matched standard fragments
# is refused with status 1 and no picture. Skipped (status 77) without gnuplot.
# Usage: plot_sized_check.sh CAPSIFT MAKE_EXAMPLE_RUN PLOT_SCRIPT
set -euo pipefail
capsift=$1 make_example_run=$2 plot=$3
command -v gnuplot >/dev/null || { echo "gnuplot is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_example_run" input >/dev/null
"$capsift" -batch -idpath input -odpath output -size auto >/dev/null
sample=$(ls output/*_CPeakData.dat | head -n 1)
sample=${sample%_CPeakData.dat}
"$plot" "${sample}_ScanData.dat" "${sample}_CPeakData.dat" sized.png
[ "$(head -c 8 sized.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || {
    echo "sized.png is no PNG picture"; exit 1; }
printf 'dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size\n0\tA\t10\t100\t5\t15\t900\t\t\n' >unsized.dat
status=0
"$plot" "${sample}_ScanData.dat" unsized.dat unsized.png 2>err.txt || status=$?
[ "$status" = 1 ] && [ ! -e unsized.png ] && grep -q 'no matched standard fragments' err.txt || {
    echo "an unsized sample: status $status, $(cat err.txt)"; exit 1; }
echo "capsift-plot draws a sized sample against base pairs"
