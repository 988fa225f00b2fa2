#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screenshot that the AppStream data shows is dist/screenshot.png, and the repository
# draws it: the screenshot tool, run on the build's samples, draws a picture of the same
# size, and the installed AppStream data names that size and the file's published place.
# Usage: check-screenshot.sh SCREENSHOT-TOOL BUILD COMMITTED-PNG STAGE
set -euo pipefail
tool=$1 build=$2 committed=$3 stage=$4
id=org.tessarine_studio.TessarineStudio

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

size() { file -b "$1" | grep -oE 'PNG image data, [0-9]+ x [0-9]+' | grep -oE '[0-9]+ x [0-9]+'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" "$build" "$work/drawn.png"
drawn=$(size "$work/drawn.png") || fail "the tool drew no PNG image"
kept=$(size "$committed") || fail "$committed is no PNG image"
echo "drawn: $drawn, committed: $kept"
[ "$drawn" = "$kept" ] || fail "the committed screenshot ($kept) is not what the tool draws ($drawn)"
width=${kept% x *} height=${kept#* x }
[ "$width" -ge 400 ] && [ "$height" -ge 300 ] || fail "the screenshot is too small: $kept"
metainfo=$stage/usr/share/metainfo/$id.metainfo.xml
grep -qE "<image type=\"source\" width=\"$width\" height=\"$height\">https://[^<]*/dist/screenshot\\.png</image>" \
    "$metainfo" || fail "the AppStream data does not show dist/screenshot.png at its size"
echo "ok: screenshot"
