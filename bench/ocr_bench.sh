#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Text recognition (--ocr eng) of a scan, measured in one call against what a user could do:
#     bench/ocr_bench.sh BUILD-FOLDER [PAGES]        (default 20 scanned pages)
# - the limit: Tesseract alone on the same page images (rendered from the result in the
#   program's grey format), one after another, divided by the processors; the program's recognition time (conversion with
#   --ocr less conversion alone) against it, target at most 1.15; also against the same with
#   large memory pages, as the program runs Tesseract;
# - by hand: pdf2djvu, then every page rendered (as a TIFF, as one usually does) and recognised
#   side by side with GNU parallel (the text is not written back into the DjVu, which favours
#   the hand); the program's
#   conversion with recognition against it, target at most 1.10.
# Both also in processor time (user and system, children included), which other work on a
# shared machine disturbs far less than the time on the clock.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
PAGES=${2:-20}
EXE=$BUILD/tessarine-studio
BIN=$BUILD/bench
CORES=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for tool in tesseract ddjvu pdf2djvu parallel; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$BIN/make_bench_data" --mixed "$WORK/data" 1 "$PAGES" 0 >/dev/null
scan=$WORK/data/scan.pdf
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# Runs the command; CPU holds the processor time it took, in seconds.
TIMEFORMAT='%U %S'
cpu_of() {
    local times
    times=$( { time "$@" >/dev/null 2>&1; } 2>&1)
    CPU=$(awk -v t="$times" 'BEGIN { split(t, a, " "); printf "%.3f", a[1] + a[2] }')
}

mkdir -p "$WORK/plain" "$WORK/ocr" "$WORK/pages" "$WORK/hand"
start=$(now)
cpu_of "$EXE" --convert --quiet --output-dir "$WORK/plain" "$scan"
convert=$(since "$start")
convert_cpu=$CPU
start=$(now)
cpu_of "$EXE" --convert --quiet --ocr eng --output-dir "$WORK/ocr" "$scan"
with_ocr=$(since "$start")
with_ocr_cpu=$CPU

for page in $(seq 1 "$PAGES"); do
    ddjvu -format=pgm -page="$page" "$WORK/plain/scan.djvu" "$WORK/pages/$page.pgm"
done
start=$(now)
tesseract_cpu=0
for page in $(seq 1 "$PAGES"); do
    OMP_THREAD_LIMIT=1 cpu_of tesseract "$WORK/pages/$page.pgm" "$WORK/pages/$page" -l eng \
        --psm 3 tsv
    tesseract_cpu=$(awk -v a="$tesseract_cpu" -v b="$CPU" 'BEGIN { printf "%.3f", a + b }')
done
tesseract_alone=$(since "$start")
# The same with the C library's large memory pages, as the program runs Tesseract: the limit
# that no schedule of these recognitions can beat.
start=$(now)
for page in $(seq 1 "$PAGES"); do
    GLIBC_TUNABLES=glibc.malloc.hugetlb=1 OMP_THREAD_LIMIT=1 tesseract "$WORK/pages/$page.pgm" \
        "$WORK/pages/$page" -l eng --psm 3 tsv >/dev/null 2>&1
done
tuned_alone=$(since "$start")

start=$(now)
pdf2djvu -q -o "$WORK/hand/scan.djvu" "$scan"
seq 1 "$PAGES" | OMP_THREAD_LIMIT=1 parallel -j "$CORES" \
    "ddjvu -format=tiff -page={} $WORK/hand/scan.djvu $WORK/hand/{}.tif &&
     tesseract $WORK/hand/{}.tif $WORK/hand/{} -l eng --psm 3 tsv" >/dev/null 2>&1
by_hand=$(since "$start")

limit=$(divide "$tesseract_alone" "$CORES")
recognition=$(awk -v a="$with_ocr" -v b="$convert" 'BEGIN { printf "%.3f", a - b }')
printf '%d scanned pages, %d processors, load %s\n' "$PAGES" "$CORES" \
    "$(cut -d' ' -f1 /proc/loadavg)"
printf 'conversion alone %.1f s, with --ocr eng %.1f s: recognition %.1f s\n' \
    "$convert" "$with_ocr" "$recognition"
printf 'Tesseract alone, one page after another %.1f s; limit over %d processors %.1f s\n' \
    "$tesseract_alone" "$CORES" "$limit"
printf 'recognition against the limit: %.2f (target at most 1.15)\n' \
    "$(divide "$recognition" "$limit")"
printf 'with large memory pages Tesseract alone %.1f s, limit %.1f s: recognition %.2f of it\n' \
    "$tuned_alone" "$(divide "$tuned_alone" "$CORES")" \
    "$(divide "$recognition" "$(divide "$tuned_alone" "$CORES")")"
printf 'by hand with GNU parallel %.1f s; the program against it: %.2f (target at most 1.10)\n' \
    "$by_hand" "$(divide "$with_ocr" "$by_hand")"
recognition_cpu=$(awk -v a="$with_ocr_cpu" -v b="$convert_cpu" 'BEGIN { printf "%.3f", a - b }')
printf 'processor time: recognition %.1f s, Tesseract alone %.1f s: %.2f of it\n' \
    "$recognition_cpu" "$tesseract_cpu" "$(divide "$recognition_cpu" "$tesseract_cpu")"
