#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `make install` and then `make uninstall`, with the same DESTDIR and PREFIX, leave nothing
# behind that was not there before, and nothing that was there goes:
#
#   check-uninstall.sh SOURCE BUILD
#
# - staged: DESTDIR a scratch folder, PREFIX /usr/local: the folder is empty again;
# - system: DESTDIR empty, PREFIX a folder that does not exist yet: the install refreshes
#   the desktop caches in it, and the uninstall removes them, the folders and the prefix;
# - shared: PREFIX holds another program's menu entry and an empty folder of its own: they
#   stay, and the refreshed MIME cache no longer names the program.
# The records of these installs are kept in the scratch folder, never in the build folder's
# own (which may belong to a real install).
set -euo pipefail
src=$1 build=$2
id=org.tessarine_studio.TessarineStudio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A make of its own: not a part of any make that runs the tests (its jobs, its variables).
make_in_source() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" BUILD_DIR="$build" INSTALLED_LIST="$work/files.txt" \
        INSTALLED_MADE="$work/made.txt" "$@" >"$work/make.log" 2>&1 ||
        { cat "$work/make.log" >&2; fail "make $* failed"; }
}

# The entries below a folder, one a line, in a stable order.
listing() {
    (cd "$1" && find . -mindepth 1 | LC_ALL=C sort)
}

# staged
mkdir "$work/dest"
make_in_source install DESTDIR="$work/dest" PREFIX=/usr/local
[ -x "$work/dest/usr/local/bin/tessarine-studio" ] || fail "staged: the program is not installed"
make_in_source uninstall DESTDIR="$work/dest" PREFIX=/usr/local
left=$(listing "$work/dest")
[ -z "$left" ] || fail "staged: left behind: $left"
echo "ok: staged install removed without a trace"

# system
prefix="$work/system/prefix"
mkdir "$work/system"
make_in_source install DESTDIR= PREFIX="$prefix"
[ -f "$prefix/share/applications/$id.desktop" ] || fail "system: the menu entry is not installed"
if command -v update-desktop-database >/dev/null; then
    grep -q "$id.desktop" "$prefix/share/applications/mimeinfo.cache" ||
        fail "system: the MIME cache was not refreshed"
fi
make_in_source uninstall DESTDIR= PREFIX="$prefix"
left=$(listing "$work/system")
[ -z "$left" ] || fail "system: left behind: $left"
echo "ok: system install removed with its caches and folders"

# shared
prefix="$work/shared"
mkdir -p "$prefix/share/applications" "$prefix/share/man"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%F\nMimeType=application/pdf;\n' \
    >"$prefix/share/applications/other.desktop"
before=$(listing "$prefix")
make_in_source install DESTDIR= PREFIX="$prefix"
make_in_source uninstall DESTDIR= PREFIX="$prefix"
after=$(listing "$prefix" | grep -vx './share/applications/mimeinfo.cache' || true)
if [ "$after" != "$before" ]; then
    diff <(echo "$before") <(echo "$after") >&2 || true
    fail "shared: what was there before differs (< before, > after)"
fi
if [ -f "$prefix/share/applications/mimeinfo.cache" ]; then
    ! grep -q "$id" "$prefix/share/applications/mimeinfo.cache" ||
        fail "shared: the MIME cache still names the program"
fi
echo "ok: a shared prefix keeps what was there"
