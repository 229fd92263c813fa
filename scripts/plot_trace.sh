#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the dye traces of one sample, as capsift wrote them to its raw data (_RawData) or
# analysed data (_ScanData) file, into a PNG picture: one colour per dye, and, when the
# sample's peak file (_PeakData) is given, a mark on each dye's trace at every peak position
# of that dye. Given the computed peak file of a sized sample (_CPeakData, from capsift
# -size), it draws the traces against base pairs instead: the axis runs from the first to
# the last matched standard fragment of that file, each scan placed between the two
# fragments around it, and every sized peak is marked at its size. --dye draws some dyes
# only, --range a stretch of the axis, --alleles labels the called alleles of the sample's
# allele file (_Alleles). The title names the sample, its well, the size standard and the
# dyes drawn: from the sample's dye data (_DyeData) and machine data (_MtoData) files beside
# the trace file, or from its line of the run's summary table (--summary), which holds the
# sample name the instrument keeps apart (SpNm) and the standard's name. The y axis starts
# at 0 unless a drawn trace goes below. Needs gnuplot.
# Usage: scripts/plot_trace.sh [OPTION...] TRACE-FILE [PEAK-FILE] PICTURE.png
#        (installed as capsift-plot)
set -euo pipefail

program=$(basename "$0")
usage_line="usage: $program [--dye N]... [--range FROM-TO] [--alleles FILE] [--summary FILE] TRACE-FILE [PEAK-FILE] PICTURE.png"
usage() {
    [ $# -eq 0 ] || echo "$program: $1" >&2
    echo "$usage_line" >&2
    exit 2
}
# --help anywhere on the line: the usage and what the arguments are, on standard output.
for argument in "$@"; do
    if [ "$argument" = --help ]; then
        cat <<EOF
$usage_line
Draws the dye traces of one sample extracted by capsift into a PNG picture.
  TRACE-FILE   the sample's raw (_RawData) or analysed (_ScanData) data file
  PEAK-FILE    the sample's peak file (_PeakData): every peak is marked on its dye's trace;
               or its computed peak file (_CPeakData, capsift -size): the traces are drawn
               against base pairs, from the matched standard fragments, and every sized
               peak is marked
  PICTURE.png  the picture to write (a name ending in .svg: an SVG picture)
  --dye N      draws dye N only (counted from 1, as the instrument numbers its dyes), or
               the dye of that name (--dye LIZ); given again, draws those dyes
  --range FROM-TO
               draws that stretch only: base pairs when drawn against base pairs (with a
               _CPeakData file, --range 100-300), scans otherwise
  --alleles FILE
               the sample's allele file (_Alleles, capsift -alleles): every called allele
               is labelled with its designation on its dye's trace
  --summary FILE
               the run's summary table (capsift -summary): the title takes the sample's
               name, well and size standard from the sample's line of it
The title names the sample and its well (from the dye data file _DyeData and the machine
data file _MtoData beside TRACE-FILE, unless --summary names them), the size standard and
the dyes drawn, named as the dye data file names them. The y axis starts at 0 unless a drawn
trace goes below 0. Needs gnuplot. Exit status: 0 picture written, 1 a file cannot be read
or gnuplot is missing, 2 wrong arguments. Manual: man capsift-plot
EOF
        exit 0
    fi
done

wanted=() range="" alleles="" summary="" files=()
while [ $# -gt 0 ]; do
    case $1 in
        --dye | --range | --alleles | --summary)
            [ $# -ge 2 ] || usage "$1 needs a value"
            case $1 in
                --dye) wanted+=("$2") ;;
                --range) range=$2 ;;
                --alleles) alleles=$2 ;;
                --summary) summary=$2 ;;
            esac
            shift 2 ;;
        --) shift; files+=("$@"); break ;;
        --*) usage "unknown option $1" ;;
        *) files+=("$1"); shift ;;
    esac
done
case ${#files[@]} in
    2) traces=${files[0]} peaks="" picture=${files[1]} ;;
    3) traces=${files[0]} peaks=${files[1]} picture=${files[2]} ;;
    *) usage ;;
esac
number='[0-9]+([.][0-9]+)?'
if [ -n "$range" ]; then
    [[ $range =~ ^($number)-($number)$ ]] || usage "--range takes FROM-TO, two numbers: $range"
    from=${BASH_REMATCH[1]} to=${BASH_REMATCH[3]}
    awk -v from="$from" -v to="$to" 'BEGIN { exit !(from < to) }' || usage "--range: $from is not below $to"
fi
command -v gnuplot >/dev/null || { echo "$program: gnuplot is not installed" >&2; exit 1; }
for file in "$traces" ${peaks:+"$peaks"} ${alleles:+"$alleles"} ${summary:+"$summary"}; do
    [ -r "$file" ] || { echo "$program: cannot read $file" >&2; exit 1; }
done
stem=$(sed -E 's/_(RawData|ScanData)(\.[^/]*)?$//' <<<"$traces")
# awk takes an operand like a=b for an assignment: every name starts with / or ./ for it.
operand() { case $1 in /*) printf '%s\n' "$1" ;; *) printf './%s\n' "$1" ;; esac; }
traces=$(operand "$traces")
peaks=${peaks:+$(operand "$peaks")}
alleles=${alleles:+$(operand "$alleles")}

# A trace line is the scan index followed by one value per dye, tab-separated.
dyes=$(awk -F'\t' 'NR == 1 { print NF - 1; exit }' "$traces")
if [ -z "$dyes" ] || [ "$dyes" -lt 1 ]; then
    echo "$program: $traces holds no trace" >&2
    exit 1
fi

# The files that capsift wrote beside the trace file for the same sample.
beside() {
    local file
    file=$(sed -E "s/_(RawData|ScanData)(\.[^/]*)?\$/_$1\\2/" <<<"$traces")
    [ "$file" != "$traces" ] && [ -r "$file" ] && printf '%s\n' "$file"
}
# The dye names: the line after "DYEN:" of the dye data file holds one tab-ended name per
# dye; the sample name is the first of the line after "SMPL:".
names=() sample="" well="" standard=""
if dyedata=$(beside DyeData); then
    mapfile -t names < <(awk -F'\t' 'found { for (i = 1; i <= NF; ++i) { gsub(/^ +| +$/, "", $i); print $i }; exit }
        $0 == "DYEN:" { found = 1 }' "$dyedata")
    sample=$(awk -F'\t' 'found { print $1; exit } $0 == "SMPL:" { found = 1 }' "$dyedata")
fi
if mtodata=$(beside MtoData); then
    well=$(awk -F'\t' '{ for (i = 1; i <= NF; ++i) if (sub(/^MACHSPEC_TUBE:/, "", $i)) { print $i; exit } }' "$mtodata")
fi
# The sample's line of the summary table: the one whose output (the raw data file) is the
# trace file's sample, by path or, failing that, by its one line of that file name.
if [ -n "$summary" ]; then
    IFS=$'\037' read -r found_name found_well found_standard < <(stem=$stem awk -F'\t' -v OFS='\037' '
        function base(path) { sub(/.*\//, "", path); return path }
        NR == 1 { for (i = 1; i <= NF; ++i) column[$i] = i; stem = ENVIRON["stem"]; next }
        {
            output = $column["output"]; sub(/_RawData(\.[^\/]*)?$/, "", output)
            line = ("sample_name" in column ? $column["sample_name"] : "") OFS \
                   ("well" in column ? $column["well"] : "") OFS \
                   ("size_standard" in column ? $column["size_standard"] : "")
            if (output == stem) { exact = line }
            if (base(output) == base(stem)) { ++same; by_name = line }
        }
        END { if (exact != "") print exact; else if (same == 1) print by_name }' <"$summary") || true
    sample=${found_name:-$sample} well=${found_well:-$well} standard=${found_standard:-}
fi

# The dyes to draw, from 1.
drawn=()
if [ ${#wanted[@]} -eq 0 ]; then
    mapfile -t drawn < <(seq "$dyes")
fi
for dye in "${wanted[@]}"; do
    if [[ $dye =~ ^[0-9]+$ ]]; then
        [ "$dye" -ge 1 ] && [ "$dye" -le "$dyes" ] || usage "--dye $dye: the sample has dyes 1 to $dyes"
        drawn+=("$dye")
    else
        match=""
        for ((d = 1; d <= dyes; ++d)); do
            [ "${names[d - 1]:-}" != "$dye" ] || match=$d
        done
        [ -n "$match" ] || usage "--dye $dye: no dye of that name (${names[*]:-the dyes have no names})"
        drawn+=("$match")
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A computed peak file starts with its header "dye<TAB>dye_name...".
sized=0
if [ -n "$peaks" ] && [ "$(head -c 12 "$peaks")" = "$(printf 'dye\tdye_name')" ]; then
    sized=1
fi

# The marks: for every peak (header line first; fields dye, index, position, height, ...) the
# scan position, the value of that dye's trace there, and the dye from 1. A position outside
# the trace is marked at the peak's height. Of a computed peak file (tab-separated: dye,
# dye_name, position, height, begin, end, area, size, standard_size), the sized peaks at their
# sizes.
: >"$work/marks"
if [ "$sized" = 1 ]; then
    # The matched standard fragments, scan and size, in scan order.
    awk -F'\t' -v OFS='\t' 'NR > 1 && $9 != "" { print $3, $9 }' "$peaks" | sort -n >"$work/standard"
    if [ "$(wc -l <"$work/standard")" -lt 2 ]; then
        echo "$program: $peaks has no matched standard fragments: the sample was not sized" >&2
        exit 1
    fi
    if [ -z "$standard" ]; then
        standard=$(awk -F'\t' 'NR > 1 && $9 != "" { ++n; dye = $2; if (n == 1) first = $9; last = $9 }
            END { printf "of %d fragments, %g-%g bp, in %s", n, first, last, dye }' "$peaks")
    fi
    awk -F'\t' -v OFS='\t' 'NR == FNR { for (d = 2; d <= NF; ++d) value[$1, d - 1] = $d; next }
        FNR > 1 && $8 != "" {
            dye = $1 + 1
            key = $3 SUBSEP dye
            print $8, (key in value ? value[key] : $4), dye
        }' "$traces" "$peaks" >"$work/marks"
elif [ -n "$peaks" ]; then
    awk -F'\t' -v OFS='\t' 'NR == FNR { for (d = 2; d <= NF; ++d) value[$1, d - 1] = $d; next }
        FNR > 1 {
            split($0, field, " ")
            dye = field[1] + 1
            key = field[3] SUBSEP dye
            print field[3], (key in value ? value[key] : field[4]), dye
        }' "$traces" "$peaks" >"$work/marks"
fi

if [ "$sized" = 1 ]; then
    # Each scan between the first and the last matched fragment, placed in base pairs
    # between the two fragments around it; the scans outside have no size and are left out.
    awk -F'\t' -v OFS='\t' 'BEGIN { n = 0; k = 0 }
        NR == FNR { scan[n] = $1; bp[n] = $2; ++n; next }
        $1 >= scan[0] && $1 <= scan[n - 1] {
            while (k < n - 2 && $1 > scan[k + 1]) ++k
            $1 = bp[k] + (bp[k + 1] - bp[k]) * ($1 - scan[k]) / (scan[k + 1] - scan[k])
            print
        }' "$work/standard" "$traces" >"$work/traces"
else
    cp "$traces" "$work/traces"
fi

# The called alleles of the allele file (a header, then locus, dye from 0, position, size,
# height, designation, call, ...: read by the header's names), each at its size or scan and
# the height of its dye's trace there, with its designation.
if [ -n "$alleles" ]; then
    awk -F'\t' -v OFS='\t' -v sized="$sized" '
        NR == FNR { for (d = 2; d <= NF; ++d) value[$1, d - 1] = $d; next }
        FNR == 1 { for (i = 1; i <= NF; ++i) column[$i] = i; next }
        $column["call"] == "called" {
            dye = $column["dye"] + 1
            key = $column["position"] SUBSEP dye
            print (sized ? $column["size"] : $column["position"]), \
                  (key in value ? value[key] : $column["height"]), dye, $column["designation"]
        }' "$traces" "$alleles" >"$work/alleles"
fi

# --range: the rows of every drawn file within it, so that the y axis fits what is drawn.
if [ -n "$range" ]; then
    for file in traces marks alleles; do
        [ -e "$work/$file" ] || continue
        awk -F'\t' -v from="$from" -v to="$to" '$1 >= from && $1 <= to' "$work/$file" >"$work/in-range"
        mv "$work/in-range" "$work/$file"
    done
fi
[ -s "$work/traces" ] || { echo "$program: no scan of $traces lies in $range" >&2; exit 1; }
below_zero=$(awk -F'\t' -v columns="${drawn[*]}" 'BEGIN { n = split(columns, dye, " ") }
    { for (k = 1; k <= n; ++k) if ($(dye[k] + 1) < 0) { print 1; exit } }' "$work/traces")

# The dyes that have marks, and that have alleles, as " 1 3 ".
dyes_in() { [ -e "$1" ] && printf ' %s ' "$(cut -f3 "$1" | sort -u | tr '\n' ' ')"; }
marked=$(dyes_in "$work/marks") || true
labelled=$(dyes_in "$work/alleles") || true
# The usual colours of the five dye channels; yellow is drawn black to stay visible.
colours=(blue "#009e00" black red "#ff8c00")
plots=() dye_list=""
for d in "${drawn[@]}"; do
    colour=${colours[(d - 1) % ${#colours[@]}]}
    name=$(tr -d "'" <<<"${names[d - 1]:-dye $d}")
    dye_list+=${dye_list:+, }$name
    plots+=("'$work/traces' using 1:$((d + 1)) with lines lw 1 lc rgb '$colour' title '$name'")
    if [[ $marked == *" $d "* ]]; then
        plots+=("'$work/marks' using 1:(\$3 == $d ? \$2 : NaN) with points pt 9 ps 1.2 lc rgb '$colour' notitle")
    fi
    if [[ $labelled == *" $d "* ]]; then
        plots+=("'$work/alleles' using 1:(\$3 == $d ? \$2 : NaN):4 with labels offset 0,1.2 font 'sans,8' tc rgb '$colour' notitle")
    fi
done
if [ -s "$work/marks" ]; then
    plots+=("NaN with points pt 9 ps 1.2 lc rgb 'gray40' title 'peaks'")
fi

# The title: sample (well), standard, the dyes drawn; quotes are left out of gnuplot's texts.
title=${sample:-$(basename "$traces")}${well:+ (well $well)}
title+=${standard:+   standard $standard}
title+="   $dye_list"
title=$(tr -d "'\\\\" <<<"$title")
file_label=$(basename "$traces" | tr -d "'\\\\")
{
    if [[ $picture == *.svg ]]; then
        echo "set terminal svg size 1000,440 font 'sans,9'"
    else
        echo "set terminal pngcairo size 1000,440 font 'sans,9'"
    fi
    echo "set output '$work/picture'"
    echo "set datafile separator '\\t'"
    echo "set title '$title' noenhanced font 'sans,11'"
    echo "set label 1 '$file_label' noenhanced at screen 0.01, screen 0.025 font 'sans,7' tc rgb 'gray40'"
    if [ "$sized" = 1 ]; then
        echo "set xlabel 'size (bp)'"
    else
        echo "set xlabel 'scan'"
    fi
    echo "set ylabel 'fluorescence (RFU)'"
    echo "set key outside right top vertical noenhanced"
    echo "set grid back lc rgb '#e0e0e0'"
    if [ -n "$range" ]; then
        echo "set xrange [$from:$to]"
    elif [ "$sized" = 1 ]; then
        echo "set xrange [*:*]"
        echo "set autoscale xfixmax"
    else
        echo "set xrange [0:*]"
        echo "set autoscale xfixmax"
    fi
    if [ -n "$below_zero" ]; then
        echo "set yrange [*:*]"
        echo "set autoscale yfixmin"
    else
        echo "set yrange [0:*]"
    fi
    if [ -n "$labelled" ]; then
        echo "set offsets 0, 0, graph 0.08, 0"  # room for the labels of the highest peaks
    fi
    echo "set datafile missing 'NaN'"
    echo "set style data lines"
    printf 'plot '
    (IFS=,; echo "${plots[*]}")
} >"$work/plot.gp"
gnuplot "$work/plot.gp"
mv "$work/picture" "$picture"
