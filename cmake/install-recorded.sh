#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# `make install`: installs the build below DESTDIR and PREFIX, and records for
# `make uninstall` what it made there besides the files that CMake's manifest lists: the
# folders that were not there before, and, for an install into the system (DESTDIR empty),
# the desktop caches that the cache refresh wrote anew.
#
# Usage: DESTDIR=... install-recorded.sh BUILD PREFIX FILE-LIST MADE-LIST
#
# FILE-LIST gets CMake's manifest (the installed files, paths without DESTDIR). MADE-LIST
# gets "# DESTDIR PREFIX" on its first line and then the paths (without DESTDIR) of the
# folders and caches made. Installing into the same place again keeps what the earlier
# install recorded as made, so that a reinstall does not make the first install's folders
# look like someone else's.
#
# Which folders an install makes is learnt from a staged install into a scratch folder
# first. Who else can write here: a folder made by someone else between that look and the
# install is recorded as ours; `make uninstall` removes a recorded folder only when it is
# empty and a cache only when nothing else is left beside it, so nothing of theirs is lost.
set -eu
build=$1 prefix=$2 files=$3 made=$4
destdir=${DESTDIR:-}
here=$(dirname "$0")

header="# $destdir $prefix"
earlier=$(mktemp)
stage=$(mktemp -d)
trap 'rm -rf "$stage" "$earlier"' EXIT
if [ -f "$made" ] && [ "$(head -n 1 "$made")" = "$header" ]; then
    tail -n +2 "$made" >"$earlier"
fi

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\.||') | while IFS= read -r folder; do
    if [ ! -e "$destdir$folder" ] && [ ! -L "$destdir$folder" ]; then
        echo "$folder"
    fi
done >>"$earlier"

DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix"
cp "$build/install_manifest.txt" "$files"

# The caches that the refresh writes where there were none.
if [ -z "$destdir" ]; then
    for cache in share/applications/mimeinfo.cache share/icons/hicolor/icon-theme.cache; do
        [ -e "$prefix/$cache" ] || echo "$prefix/$cache"
    done >"$stage/caches"
    "$here/refresh-desktop-caches.sh" "$prefix"
    while IFS= read -r cache; do
        [ ! -f "$cache" ] || echo "$cache"
    done <"$stage/caches" >>"$earlier"
fi
{
    echo "$header"
    LC_ALL=C sort -u "$earlier"
} >"$made"
