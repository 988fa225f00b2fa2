#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks by hand that the program takes a drop of files from another program under a real
# X server: starts Xvfb, the program and a small drag source, drags a file and a folder
# onto the list with xdotool, and saves a screenshot (needs xvfb, xdotool, x11-apps and
# imagemagick). Usage: tools/manual/check-drop.sh [build folder]
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
mkdir -p "$work/folder/sub"
echo x > "$work/a file.pdf"; echo y > "$work/folder/b.txt"; echo z > "$work/folder/sub/c.pdf"
cmake -S "$here/dragsource" -B "$work/dragsource" >/dev/null
cmake --build "$work/dragsource" >/dev/null
Xvfb :97 -screen 0 1024x768x24 >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb $app $source 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=:97 XDG_CONFIG_HOME="$work/config"
"$build/tessarine-studio" & app=$!
sleep 1.5
"$work/dragsource/dragsrc" "$work/a file.pdf" "$work/folder" & source=$!
sleep 1
xdotool mousemove 50 50 mousedown 1
for p in "60 60" "200 150" "450 230" "512 250"; do xdotool mousemove $p; sleep 0.2; done
sleep 0.5; xdotool mouseup 1; sleep 1
xwd -root -silent -out "$work/screen.xwd"
convert "$work/screen.xwd" "$work/screen.png"
echo "Screenshot: $work/screen.png (the list should show the file and the folder's two files)"
