#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One long document alone, which the program converts as page ranges side by side (the
# processors would idle otherwise) and joins, measured in one call against one converter
# over the whole document:
#     bench/split_bench.sh BUILD-FOLDER [PAGES [ROUNDS]]    (default a 400-page book, 2 rounds)
# - the baseline: `pdf2djvu -q -j1` with the C library's large memory pages, which the
#   program hands its own converters; `tessarine-studio --convert --jobs 1` against it, target
#   at most 0.60, and the window's run of the same file (bench/window_run_bench), the same
#   target. The report (--report) and the window tell how the book was converted ("in N
#   parts"), which every run prints;
# - peak memory: the split once more under `measure --tree-memory`, which adds up the memory
#   of the program and all its processes (the range converters run at once), against the peak
#   of one converter over the whole book; and the largest single range converter.
# Times are medians of interleaved rounds, the order rotated in each, so that drift of the
# machine hits baseline and candidates alike; the memory runs are apart from the timed ones,
# since looking at the processes costs processor time.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
PAGES=${2:-400}
ROUNDS=${3:-2}
EXE=$BUILD/tessarine-studio
BIN=$BUILD/bench
TUNED=glibc.malloc.hugetlb=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for tool in "$EXE" "$BIN/measure" "$BIN/make_bench_data" "$BIN/window_run_bench"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (make build)" >&2; exit 2; }
done
command -v pdf2djvu >/dev/null || { echo "pdf2djvu is not installed" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-split-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The window's start-up writes its settings: into a throw-away home, never the user's.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$HOME"
OUT=$WORK/out
FIGURES=$WORK/figures
"$BIN/make_bench_data" --books "$WORK/long" "$PAGES"
BOOK=$WORK/long/book-01.pdf

# field NAME LINE: the value of NAME=... in a line of the harness.
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2"; }

# measure LABEL [--tree-memory] COMMAND...: runs the command under the harness, checks that
# it wrote the one DjVu file, and appends "LABEL seconds peak_kb cpu tree_peak_kb
# tree_pss_peak_kb largest_converter_kb" to $FIGURES (the last three 0 without --tree-memory).
measure() {
    local label=$1
    local -a tree=()
    shift
    if [ "$1" = --tree-memory ]; then
        tree=("$1")
        shift
    fi
    rm -rf "$OUT" && mkdir -p "$OUT"
    local line
    line=$("$BIN/measure" --quiet "${tree[@]}" -- "$@")
    if [ "$(field status "$line")" != 0 ]; then
        echo "$label: exit status $(field status "$line")" >&2
        return 1
    fi
    local made
    made=$(find "$OUT" -name '*.djvu' | wc -l)
    [ "$made" -eq 1 ] || { echo "$label: $made DjVu files" >&2; return 1; }
    local tree_rss tree_pss converter
    tree_rss=$(field tree_peak_kb "$line"); tree_pss=$(field tree_pss_peak_kb "$line")
    converter=$(field tree_hwm "$line" | tr ',' '\n' | sed -n 's/^pdf2djvu://p')
    echo "$label $(field seconds "$line") $(field peak_kb "$line") $(field cpu "$line")" \
        "${tree_rss:-0} ${tree_pss:-0} ${converter:-0}" >>"$FIGURES"
}

median() {  # median of a column of a label: 2 seconds, 3 peak, 4 cpu, 5 to 7 tree memory
    awk -v l="$1" -v c="${2:-2}" '$1 == l { print $c }' "$FIGURES" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2];
                                  else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

# How the book was converted, one line for each run of each kind.
REPORT=$WORK/report.jsonl
WINDOW_HOW=$WORK/window-how.txt
run_variant() {
    case $1 in
    whole) measure whole env GLIBC_TUNABLES=$TUNED pdf2djvu -q -j1 -o "$OUT/x.djvu" "$BOOK" ;;
    cli) measure cli "$EXE" --convert --jobs 1 --report "$REPORT" --output-dir "$OUT" "$BOOK" ;;
    window) measure window "$BIN/window_run_bench" --how-converted "$WINDOW_HOW" "$OUT" "$BOOK" ;;
    esac
}

echo "== One long document alone: a $PAGES-page book of text, $ROUNDS rounds"
VARIANTS=(whole cli window)
for round in $(seq "$ROUNDS"); do
    for k in 0 1 2; do
        run_variant "${VARIANTS[$(((k + round - 1) % 3))]}"
    done
    measure split_memory --tree-memory "$EXE" --convert --jobs 1 --output-dir "$OUT" "$BOOK"
    echo "  round $round of $ROUNDS done"
done

# Each way the book was converted, with how many of the runs: "in 2 parts (2 of 2 runs)".
how() {
    sort | uniq -c | awk -v n="$ROUNDS" '{ c = $1; $1 = ""
        printf "%s%s (%d of %d runs)", (NR > 1 ? ", " : ""), substr($0, 2), c, n }'
}
cli_how=$(sed -n 's/.*"converted_as": *"\([^"]*\)".*/\1/p' "$REPORT" | how)
window_how=$(how <"$WINDOW_HOW")
: "${cli_how:=(the report does not say)}" "${window_how:=(the window did not say)}"
whole=$(median whole); cli=$(median cli); window=$(median window)
whole_kb=$(median whole 3)
printf '  %-56s %8s s  peak %4s MB\n' "baseline: pdf2djvu -j1 (large pages)" "$whole" \
    "$(mb "$whole_kb")"
printf '  %-56s %8s s  ratio %s (target <= 0.60)\n' "--convert --jobs 1: converted $cli_how" \
    "$cli" "$(ratio "$cli" "$whole")"
printf '  %-56s %8s s  ratio %s (target <= 0.60)\n' "window run: converted $window_how" \
    "$window" "$(ratio "$window" "$whole")"
printf '  %-56s %8s s  ratio %s (the baseline: %s s)\n' \
    "processor time of --convert --jobs 1" "$(median cli 4)" \
    "$(ratio "$(median cli 4)" "$(median whole 4)")" "$(median whole 4)"
# Peak memory: the split's processes together against one converter over the whole book
# (the largest resident set of the baseline's one process, exact from the kernel).
for column in 6 5 7; do
    case $column in
    6) what="the split, all its processes summed (Pss)" ;;
    5) what="the split, all its processes summed (VmRSS)" ;;
    7) what="the split's largest single part (pdf2djvu)" ;;
    esac
    printf '  %-56s %6s MB  ratio %s to one whole converter\n' "peak memory: $what" \
        "$(mb "$(median split_memory $column)")" \
        "$(ratio "$(median split_memory $column)" "$whole_kb")"
done
for label in whole cli window; do
    echo "    runs of $label: $(awk -v l=$label '$1 == l { printf "%s ", $2 }' "$FIGURES")"
done
echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
