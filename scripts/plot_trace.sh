#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the dye traces of one sample, as capsift wrote them to its raw data (_RawData) or
# analysed data (_ScanData) file, into a PNG picture: one colour per dye, and, when the
# sample's peak file (_PeakData) is given, a mark on each dye's trace at every peak position
# of that dye. The legend names the dyes as the sample's dye data file (_DyeData) beside the
# trace file does. Needs gnuplot.
# Usage: scripts/plot_trace.sh TRACE-FILE [PEAK-FILE] PICTURE.png   (installed as capsift-plot)
set -euo pipefail

program=$(basename "$0")
usage() {
    echo "usage: $program TRACE-FILE [PEAK-FILE] PICTURE.png" >&2
    exit 2
}
# --help anywhere on the line: the usage and what the arguments are, on standard output.
for argument in "$@"; do
    if [ "$argument" = --help ]; then
        cat <<EOF
usage: $program TRACE-FILE [PEAK-FILE] PICTURE.png
Draws the dye traces of one sample extracted by capsift into a PNG picture.
  TRACE-FILE   the sample's raw (_RawData) or analysed (_ScanData) data file
  PEAK-FILE    the sample's peak file (_PeakData): every peak is marked on its dye's trace
  PICTURE.png  the picture to write
The dyes are named as the sample's dye data file (_DyeData) beside TRACE-FILE names them.
Needs gnuplot. Exit status: 0 picture written, 1 a file cannot be read or gnuplot is missing,
2 wrong arguments. Manual: man capsift-plot
EOF
        exit 0
    fi
done
case $# in
    2) traces=$1 peaks="" picture=$2 ;;
    3) traces=$1 peaks=$2 picture=$3 ;;
    *) usage ;;
esac
command -v gnuplot >/dev/null || { echo "$program: gnuplot is not installed" >&2; exit 1; }
for file in "$traces" ${peaks:+"$peaks"}; do
    [ -r "$file" ] || { echo "$program: cannot read $file" >&2; exit 1; }
done

# A trace line is the scan index followed by one value per dye, tab-separated.
dyes=$(awk -F'\t' 'NR == 1 { print NF - 1; exit }' "$traces")
if [ -z "$dyes" ] || [ "$dyes" -lt 1 ]; then
    echo "$program: $traces holds no trace" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The marks: for every peak (header line first; fields dye, index, position, height, ...) the
# scan position, the value of that dye's trace there, and the dye from 1. A position outside
# the trace is marked at the peak's height.
: >"$work/marks"
if [ -n "$peaks" ]; then
    awk -F'\t' -v OFS='\t' 'NR == FNR { for (d = 2; d <= NF; ++d) value[$1, d - 1] = $d; next }
        FNR > 1 {
            split($0, field, " ")
            dye = field[1] + 1
            key = field[3] SUBSEP dye
            print field[3], (key in value ? value[key] : field[4]), dye
        }' "$traces" "$peaks" >"$work/marks"
fi

# The dye names come from the sample's dye data file (_DyeData) beside the trace file, when it
# is there: the line after "DYEN:" holds one tab-ended name per dye.
names=()
dyedata=$(sed -E 's/_(RawData|ScanData)(\.[^/]*)?$/_DyeData\2/' <<<"$traces")
if [ "$dyedata" != "$traces" ] && [ -r "$dyedata" ]; then
    mapfile -t names < <(awk -F'\t' 'found { for (i = 1; i <= NF; ++i) print $i; exit }
        $0 == "DYEN:" { found = 1 }' "$dyedata" | tr -d "'")
fi

# The usual colours of the five dye channels; yellow is drawn black to stay visible.
colours=(blue "#009e00" black red "#ff8c00")
plots=()
for ((d = 1; d <= dyes; ++d)); do
    colour=${colours[(d - 1) % ${#colours[@]}]}
    plots+=("'$work/traces' using 1:$((d + 1)) with lines lw 1 lc rgb '$colour' title '${names[d - 1]:-dye $d}'")
    if [ -s "$work/marks" ]; then
        plots+=("'$work/marks' using 1:(\$3 == $d ? \$2 : NaN) with points pt 9 ps 1.2 lc rgb '$colour' notitle")
    fi
done
cp "$traces" "$work/traces"
if [ -s "$work/marks" ]; then
    plots+=("NaN with points pt 9 ps 1.2 lc rgb 'gray40' title 'peaks'")
fi

title=$(basename "$traces" | tr -d "'")
{
    echo "set terminal pngcairo size 1000,440 font 'sans,9'"
    echo "set output '$work/picture.png'"
    echo "set datafile separator '\\t'"
    echo "set title '$title' noenhanced"
    echo "set xlabel 'scan'"
    echo "set ylabel 'fluorescence (RFU)'"
    echo "set key outside right top vertical"
    echo "set grid back lc rgb '#e0e0e0'"
    echo "set xrange [0:*]"
    echo "set autoscale xfixmax"
    echo "set datafile missing 'NaN'"
    echo "set style data lines"
    printf 'plot '
    (IFS=,; echo "${plots[*]}")
} >"$work/plot.gp"
gnuplot "$work/plot.gp"
mv "$work/picture.png" "$picture"
