#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# All benchmarks in one go: bench/run.sh BUILD-FOLDER (what `make bench` runs).
#
# Every figure is a ratio against a baseline measured in this same invocation, on data made
# here in a temporary folder. Conversion figures are medians of interleaved rounds, so that
# drift of the machine hits baseline and candidate alike. Peak memory is the largest
# resident set of the measured process and its children (getrusage RUSAGE_CHILDREN, taken
# by the small harness bench/measure.cpp): the largest single process, so converter threads
# count in it and converters running side by side do not add up.
#
# Environment: ROUNDS (rounds of the one-page conversions, default 3), THREAD_ROUNDS (rounds
# of the thread benchmarks, default 2: one round takes over three minutes), STARTS (start-up runs, default 15),
# LONG_PAGES and BALANCED_PAGES (the batches by pages: default a 400-page book, and books of
# 41, 52, 63, 74 and 85 pages; LONG_PAGES is also the book of "One long document alone"),
# PAGES_ONLY (set: only the batches by pages), SPLIT_ONLY (set: only "One long document alone"),
# START_ONLY (set: only the start-up and the folder scan),
# SHORT_DOCS (one-page documents of the overhead figures, default 20), BOOK_PAGES,
# SCAN_PAGES and SINGLE_DOCS (the thread benchmarks' documents: default 100 text pages,
# 12 scanned pages and 20 one-page documents), LIST_ROWS (default 1000000), SCAN_FILES and
# SCAN_FOLDERS (passed to scan_bench), READ_DOCS (documents read by reading_bench), OCR_PAGES (the scan of
# ocr_bench.sh).

set -euo pipefail

# The baseline of the conversion figures: the converter (pdf2djvu, or $CONVERTER) called
# on each file in turn, nothing else; $LOOP_OPTIONS (such as -j0) come before "-o". Run by
# this script itself under the harness:
#     run.sh --baseline-loop OUTPUT-FOLDER FILE...
if [ "${1:-}" = "--baseline-loop" ]; then
    out=$2
    shift 2
    for source in "$@"; do
        name=${source##*/}
        # shellcheck disable=SC2086
        "${CONVERTER:-pdf2djvu}" ${LOOP_OPTIONS:-} -o "$out/${name%.*}.djvu" "$source"
    done
    exit 0
fi

BUILD=$(cd "${1:-build}" && pwd)
EXE=$BUILD/tessarine-studio
BIN=$BUILD/bench
ROUNDS=${ROUNDS:-3}
THREAD_ROUNDS=${THREAD_ROUNDS:-2}
STARTS=${STARTS:-15}
SHORT_DOCS=${SHORT_DOCS:-20}
BOOK_PAGES=${BOOK_PAGES:-100}
SCAN_PAGES=${SCAN_PAGES:-12}
SINGLE_DOCS=${SINGLE_DOCS:-20}
LONG_PAGES=${LONG_PAGES:-400}
BALANCED_PAGES=${BALANCED_PAGES:-41 52 63 74 85}
LIST_ROWS=${LIST_ROWS:-1000000}
SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

TOOLS=("$EXE" "$BIN/measure" "$BIN/make_bench_data" "$BIN/window_run_bench")
[ -n "${SPLIT_ONLY:-}" ] || TOOLS+=("$BIN/list_scale_bench" "$BIN/bare_window")
for tool in "${TOOLS[@]}"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (make build)" >&2; exit 2; }
done
command -v pdf2djvu >/dev/null || { echo "pdf2djvu is not installed" >&2; exit 2; }
[ -n "${SPLIT_ONLY:-}" ] || command -v parallel >/dev/null ||
    { echo "GNU parallel is not installed" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The window's start-up writes its settings: into a throw-away home, never the user's.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$HOME"

# measure LABEL COMMAND...: runs the command under the harness, appends
# "LABEL seconds peak_kb cpu_seconds" to $WORK/figures and fails when the command failed.
measure() {
    local label=$1
    shift
    local line
    line=$("$BIN/measure" --quiet -- "$@")
    local seconds=${line#seconds=}; seconds=${seconds%% *}
    local peak=${line#*peak_kb=}; peak=${peak%% *}
    local cpu=${line#*cpu=}; cpu=${cpu%% *}
    local status=${line##*status=}
    if [ "$status" != 0 ]; then
        echo "$label: exit status $status" >&2
        return 1
    fi
    echo "$label $seconds $peak $cpu" >>"$WORK/figures"
}

median() {  # median of column 2 (seconds), 3 (peak) or 4 (processor time) for a label
    awk -v l="$1" -v c="${2:-2}" '$1 == l { print $c }' "$WORK/figures" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2];
                                  else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# The median of the ratios of interleaved runs taken pair by pair (the n-th run of label A
# against the n-th of label B): drift of the machine during the runs hits both of a pair.
paired_ratio() {
    awk -v a="$1" -v b="$2" '$1 == a { x[++n] = $2 } $1 == b { y[++m] = $2 }
        END { for (i = 1; i <= n && i <= m; ++i) print x[i] / y[i] }' "$WORK/figures" |
        sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) r = v[(NR + 1) / 2];
                                            else r = (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                            printf "%.3f", r }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

fresh() { rm -rf "$1" && mkdir -p "$1"; }

START_TIME=$(date +%s)
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'),"\
     "$(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo) memory"
echo "pdf2djvu: $(pdf2djvu --version 2>&1 | head -1)"
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
the_end() {
    echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg);" \
         "$(($(date +%s) - START_TIME)) s in all"
}

# ---------------------------------------------------------------------------------------
# The start-up against a bare Qt program, and the folder scan against find: the two figures
# of the first minutes (alone with START_ONLY).
start_section() {
    echo "== Start-up to the window shown, offscreen, $STARTS runs each"
    for _ in $(seq "$STARTS"); do
        measure bare "$BIN/bare_window"
        measure label "$BIN/bare_window" --label
        measure start "$EXE" --quit-after-show
    done
    local bare start
    bare=$(median bare); start=$(median start)
    printf '  %-44s %8s s  peak %4s MB\n' "baseline: bare Qt program, empty QWidget" "$bare" \
        "$(mb "$(median bare 3)")"
    # Ratios: the median of the runs' ratios pair by pair.
    printf '  %-44s %8s s  peak %4s MB  ratio %s (for reference)\n' \
        "the same with one line of text (fonts)" "$(median label)" "$(mb "$(median label 3)")" \
        "$(paired_ratio label bare)"
    printf '  %-44s %8s s  peak %4s MB  ratio %s (target <= 1.30)\n' \
        "tessarine-studio --quit-after-show" "$start" "$(mb "$(median start 3)")" \
        "$(paired_ratio start bare)"
    echo
}
scan_section() {
    if [ -x "$BIN/scan_bench" ]; then
        echo "== Folder scan into the list"
        # shellcheck disable=SC2086  # unset: the benchmark's own default
        "$BIN/scan_bench" ${SCAN_FILES:-} ${SCAN_FOLDERS:-} | sed 's/^/  /'
        echo
    fi
}
if [ -n "${START_ONLY:-}" ]; then
    start_section
    scan_section
    the_end
    exit 0
fi

# ---------------------------------------------------------------------------------------
# One long document alone, which the program converts as page ranges side by side: a
# script of its own (bench/split_bench.sh), after the batches by pages.
split_section() { "$(dirname "$SELF")/split_bench.sh" "$BUILD" "$LONG_PAGES" "$THREAD_ROUNDS"; }
if [ -n "${SPLIT_ONLY:-}" ]; then
    split_section
    the_end
    exit 0
fi

# ---------------------------------------------------------------------------------------
# Batches by pages: one dominated by a long book, whose conversion decides the run unless
# it gets the processor that would otherwise idle, and one of books of similar length.
# The limit is the single-thread processor time of all the conversions (a "pdf2djvu -j1"
# loop) divided by the processors: the same conversions cannot end sooner. The program
# hands its converters the C library's large memory pages (converterMemoryTunables() in
# platform/ProcessControl.h), which makes each conversion cheaper; so the limit is measured
# twice: for pdf2djvu as a user's loop runs it, and for the conversions as the program runs
# them (the same loop with the same setting), which nothing that converts whole documents
# one at a time can beat.
OUT=$WORK/out
CORES=$(nproc)
TUNED=glibc.malloc.hugetlb=1
# page_batch NAME TITLE FOLDER LONGEST-FILE TARGET-TO-BETTER TARGET-TO-LIMIT TARGET-TO-TUNED
# (the last: "<= 1.20", "no worse than before"; an empty target is not printed)
page_batch() {
    local name=$1 title=$2 folder=$3 longest=$4 to_better=$5 to_limit=$6 to_tuned=$7
    local -a pdfs
    mapfile -t pdfs < <(find "$folder" -name '*.pdf' | sort)
    echo "== $title, $THREAD_ROUNDS rounds"
    for round in $(seq "$THREAD_ROUNDS"); do
        for variant in single tuned j0 parallel cli; do
            fresh "$OUT"
            case $variant in
            single) measure "${name}_single" env LOOP_OPTIONS=-j1 bash "$SELF" \
                --baseline-loop "$OUT" "${pdfs[@]}" ;;
            tuned) measure "${name}_tuned" env GLIBC_TUNABLES=$TUNED LOOP_OPTIONS=-j1 bash \
                "$SELF" --baseline-loop "$OUT" "${pdfs[@]}" ;;
            j0) measure "${name}_j0" env LOOP_OPTIONS=-j0 bash "$SELF" --baseline-loop "$OUT" \
                "${pdfs[@]}" ;;
            parallel) measure "${name}_parallel" parallel --will-cite -j 2 pdf2djvu \
                -o "$OUT/{/.}.djvu" {} ::: "${pdfs[@]}" ;;
            cli) measure "${name}_cli" "$EXE" --convert --jobs 2 --output-dir "$OUT" "$folder" ;;
            esac
        done
        # The longest single conversion as the program runs it: no schedule of whole
        # documents ends before it.
        fresh "$OUT"
        measure "${name}_longest" env GLIBC_TUNABLES=$TUNED pdf2djvu -q -j1 \
            -o "$OUT/longest.djvu" "$folder/$longest"
        echo "  round $round of $THREAD_ROUNDS done"
    done
    local limit tuned j0 par cli better
    limit=$(awk -v c="$(median "${name}_single" 4)" -v n="$CORES" 'BEGIN { printf "%.2f", c / n }')
    tuned=$(awk -v c="$(median "${name}_tuned" 4)" -v n="$CORES" 'BEGIN { printf "%.2f", c / n }')
    j0=$(median "${name}_j0"); par=$(median "${name}_parallel"); cli=$(median "${name}_cli")
    better=$(awk -v a="$j0" -v b="$par" 'BEGIN { print (a < b ? a : b) }')
    printf '  %-56s %8s s\n' "limit: -j1 processor time / $CORES processors" "$limit"
    printf '  %-56s %8s s\n' "limit of the program's conversions (large pages)" "$tuned"
    printf '  %-56s %8s s\n' "  the longest of them alone: $longest" "$(median "${name}_longest")"
    printf '  %-56s %8s s\n' "baseline: pdf2djvu -j0 loop" "$j0"
    printf '  %-56s %8s s\n' "baseline: GNU parallel -j 2 pdf2djvu" "$par"
    printf '  %-56s %8s s  ratio %s to the better baseline%s, %s to the limit (target <= %s),' \
        "--convert --jobs 2" "$cli" "$(ratio "$cli" "$better")" \
        "$([ -n "$to_better" ] && echo " (target <= $to_better)")" "$(ratio "$cli" "$limit")" \
        "$to_limit"
    printf ' %s to the limit of its own conversions%s\n' "$(ratio "$cli" "$tuned")" \
        "$([ -n "$to_tuned" ] && echo " (target $to_tuned)")"
    echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
}
"$BIN/make_bench_data" --mixed "$WORK/dominated" "$LONG_PAGES" "$SCAN_PAGES" 2
page_batch dominated "A batch dominated by one long document: a $LONG_PAGES-page book, a \
$SCAN_PAGES-page scan and 2 one-page PDFs" "$WORK/dominated" book.pdf 0.85 1.40 "<= 1.20"
# shellcheck disable=SC2086
"$BIN/make_bench_data" --books "$WORK/balanced" $BALANCED_PAGES
longest=$(awk '{ for (i = 1; i <= NF; ++i) if ($i > $m || !m) m = i; printf "book-%02d.pdf", m }' \
    <<<"$BALANCED_PAGES")
page_batch balanced "A balanced batch: books of $BALANCED_PAGES pages" "$WORK/balanced" \
    "$longest" "" 1.05 "no worse than before"
[ -n "${PAGES_ONLY:-}" ] && exit 0
split_section

# ---------------------------------------------------------------------------------------
echo "== Conversion of $SHORT_DOCS one-page PDFs, $ROUNDS rounds"
DATA=$WORK/data
"$BIN/make_bench_data" "$DATA" "$SHORT_DOCS" 0
mapfile -t FILES < <(find "$DATA" -name '*.pdf' | sort)
OUT=$WORK/out
run_variant() {
    fresh "$OUT"
    case $1 in
    loop) measure loop bash "$SELF" --baseline-loop "$OUT" "${FILES[@]}" ;;
    cli1) measure cli1 "$EXE" --convert --jobs 1 --output-dir "$OUT" "$DATA" ;;
    window) measure window "$BIN/window_run_bench" "$OUT" "${FILES[@]}" ;;
    cli2) measure cli2 "$EXE" --convert --jobs 2 --output-dir "$OUT" "$DATA" ;;
    esac
}
# Each round runs the four in a rotated order, so that none always follows the same one.
VARIANTS=(loop cli1 window cli2)
for round in $(seq "$ROUNDS"); do
    for k in 0 1 2 3; do
        run_variant "${VARIANTS[$(((k + round - 1) % 4))]}"
    done
    echo "  round $round of $ROUNDS done"
done
converted=$(find "$OUT" -name '*.djvu' | wc -l)
[ "$converted" -eq "${#FILES[@]}" ] || { echo "only $converted DjVu files" >&2; exit 1; }

loop=$(median loop); cli1=$(median cli1); cli2=$(median cli2); window=$(median window)
printf '  %-44s %8s s  peak %4s MB\n' "baseline: pdf2djvu -o in a shell loop" "$loop" \
    "$(mb "$(median loop 3)")"
printf '  %-44s %8s s  peak %4s MB  ratio %s (target <= 1.03)\n' \
    "--convert --jobs 1" "$cli1" "$(mb "$(median cli1 3)")" "$(ratio "$cli1" "$loop")"
printf '  %-44s %8s s  peak %4s MB  ratio %s (target <= 1.05)\n' \
    "window run (Start Converting, offscreen)" "$window" "$(mb "$(median window 3)")" \
    "$(ratio "$window" "$loop")"
printf '  %-44s %8s s  peak %4s MB  speed-up %s over --jobs 1 (target >= 1.8)\n' \
    "--convert --jobs 2" "$cli2" "$(mb "$(median cli2 3)")" "$(ratio "$cli1" "$cli2")"
for label in loop cli1 window cli2; do
    echo "    runs of $label: $(awk -v l="$label" '$1 == l { printf "%s ", $2 }' "$WORK/figures")"
done
echo

# ---------------------------------------------------------------------------------------
echo "== Converter threads: a $BOOK_PAGES-page text PDF, a $SCAN_PAGES-page scanned PDF and" \
     "$SINGLE_DOCS one-page PDFs, $THREAD_ROUNDS rounds"
MIXED=$WORK/mixed
"$BIN/make_bench_data" --mixed "$MIXED" "$BOOK_PAGES" "$SCAN_PAGES" "$SINGLE_DOCS"
BIG=("$MIXED/book.pdf" "$MIXED/scan.pdf")
mapfile -t ALL < <(find "$MIXED" -name '*.pdf' | sort)
run_thread_variant() {
    fresh "$OUT"
    case $1 in
    # The window's run over the two long documents against one plain converter per file.
    tloop) measure tloop bash "$SELF" --baseline-loop "$OUT" "${BIG[@]}" ;;
    twindow) measure twindow "$BIN/window_run_bench" "$OUT" "${BIG[@]}" ;;
    # Every document: the converter's own threads file by file, two single-thread converters
    # at a time (in list order), and the command line with two jobs.
    j0loop) measure j0loop env LOOP_OPTIONS=-j0 bash "$SELF" --baseline-loop "$OUT" "${ALL[@]}" ;;
    parallel)
        measure parallel parallel --will-cite -j 2 pdf2djvu -o "$OUT/{/.}.djvu" {} ::: "${ALL[@]}"
        ;;
    tcli2) measure tcli2 "$EXE" --convert --jobs 2 --output-dir "$OUT" "$MIXED" ;;
    esac
    local expected=${#ALL[@]}
    case $1 in tloop | twindow) expected=${#BIG[@]} ;; esac
    local converted
    converted=$(find "$OUT" -name '*.djvu' | wc -l)
    [ "$converted" -eq "$expected" ] || { echo "$1: only $converted DjVu files" >&2; exit 1; }
}
THREAD_VARIANTS=(tloop twindow j0loop parallel tcli2)
for round in $(seq "$THREAD_ROUNDS"); do
    for k in 0 1 2 3 4; do
        run_thread_variant "${THREAD_VARIANTS[$(((k + round - 1) % 5))]}"
    done
    echo "  round $round of $THREAD_ROUNDS done"
done

tloop=$(median tloop); twindow=$(median twindow)
j0loop=$(median j0loop); par=$(median parallel); tcli2=$(median tcli2)
better=$(awk -v a="$j0loop" -v b="$par" 'BEGIN { print (a < b ? a : b) }')
printf '  %-48s %8s s  peak %4s MB\n' "baseline: pdf2djvu -o loop, the two long PDFs" "$tloop" \
    "$(mb "$(median tloop 3)")"
printf '  %-48s %8s s  peak %4s MB  ratio %s (target <= 0.65)\n' \
    "window run, the two long PDFs" "$twindow" "$(mb "$(median twindow 3)")" \
    "$(ratio "$twindow" "$tloop")"
printf '  %-48s %8s s  peak %4s MB\n' "baseline: pdf2djvu -j0 loop, all PDFs" "$j0loop" \
    "$(mb "$(median j0loop 3)")"
printf '  %-48s %8s s  peak %4s MB\n' "baseline: GNU parallel -j 2 pdf2djvu, all PDFs" "$par" \
    "$(mb "$(median parallel 3)")"
printf '  %-48s %8s s  peak %4s MB  ratio %s to the better baseline (target <= 1.0)\n' \
    "--convert --jobs 2, all PDFs" "$tcli2" "$(mb "$(median tcli2 3)")" \
    "$(ratio "$tcli2" "$better")"
# Peak memory with threads against without: the largest converter of the window's run (two
# threads) against that of the plain loop (one), the same two documents.
printf '  %-48s %s (peak %s MB with 2 threads, %s MB with 1)\n' \
    "peak memory, threads against none" \
    "$(ratio "$(median twindow 3)" "$(median tloop 3)")" "$(mb "$(median twindow 3)")" \
    "$(mb "$(median tloop 3)")"
for label in "${THREAD_VARIANTS[@]}"; do
    echo "    runs of $label: $(awk -v l="$label" '$1 == l { printf "%s ", $2 }' "$WORK/figures")"
done
echo

# ---------------------------------------------------------------------------------------
# What the program itself adds per file, without the converter's own time and its noise:
# a stand-in converter that only writes the smallest sound DjVu page, on many empty
# files.
NOOP_FILES=200
echo "== Overhead per file with a converter that does nothing, $NOOP_FILES files"
NOOP=$WORK/noop
mkdir -p "$NOOP/pdf2djvu" "$NOOP/data"
# shellcheck disable=SC2016  # "$2" is the stand-in's own argument
printf '#!/bin/sh\nprintf "AT&TFORM\\000\\000\\000\\026DJVUINFO\\000\\000\\000\\012\\000\\001\\000\\001\\030\\000\\054\\001\\026\\001" > "$2"\n' >"$NOOP/pdf2djvu/pdf2djvu"
chmod +x "$NOOP/pdf2djvu/pdf2djvu"
for i in $(seq -w "$NOOP_FILES"); do : >"$NOOP/data/file-$i.pdf"; done
mapfile -t NOOP_LIST < <(find "$NOOP/data" -name '*.pdf' | sort)
for round in $(seq "$ROUNDS"); do
    fresh "$OUT"
    CONVERTER=$NOOP/pdf2djvu/pdf2djvu measure noop_loop bash "$SELF" --baseline-loop "$OUT" \
        "${NOOP_LIST[@]}"
    fresh "$OUT"
    measure noop_cli "$EXE" --convert --jobs 1 --program-folder "$NOOP" --output-dir "$OUT" \
        "$NOOP/data"
    fresh "$OUT"
    measure noop_window "$BIN/window_run_bench" --program-folder "$NOOP" "$OUT" "${NOOP_LIST[@]}"
done
per_file() { awk -v s="$1" -v n="$NOOP_FILES" 'BEGIN { printf "%.2f", s * 1000 / n }'; }
noop_loop=$(median noop_loop)
printf '  %-44s %6s ms/file\n' "baseline: shell loop" "$(per_file "$noop_loop")"
for label in noop_cli noop_window; do
    value=$(median $label)
    printf '  %-44s %6s ms/file  (%s ms/file more than the loop)\n' \
        "$([ $label = noop_cli ] && echo "--convert --jobs 1" || echo "window run")" \
        "$(per_file "$value")" \
        "$(awk -v a="$value" -v b="$noop_loop" -v n="$NOOP_FILES" \
            'BEGIN { printf "%.2f", (a - b) * 1000 / n }')"
done
echo

start_section

# ---------------------------------------------------------------------------------------
echo "== List scale: $LIST_ROWS rows (target: under 3 s and 300 MB in all)"
"$BIN/list_scale_bench" "$LIST_ROWS" | grep -v '^RESULT' | sed 's/^/  /'
echo

scan_section

# ---------------------------------------------------------------------------------------
if [ -x "$BIN/reading_bench" ]; then
    echo "== Documents read in child processes against in this process"
    # shellcheck disable=SC2086  # unset: the benchmark's own default
    "$BIN/reading_bench" ${READ_DOCS:-} | sed 's/^/  /'
    echo
fi

# ---------------------------------------------------------------------------------------
if command -v tesseract >/dev/null; then
    echo "== Text recognition (--ocr eng) of a scan"
    # shellcheck disable=SC2086  # unset: the benchmark's own default
    "$(dirname "$SELF")/ocr_bench.sh" "$BUILD" ${OCR_PAGES:-} | sed 's/^/  /'
    echo
fi

the_end
