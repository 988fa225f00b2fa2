#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings the desktop's caches below an install prefix up to date after files were added to
# or removed from it, as the triggers of a Debian package do: the MIME-type cache of the
# menu entries (which offers the program for PDF documents) and the icon cache of the
# hicolor theme. A tool that is not installed, or a folder that is not there, is skipped.
# Usage: refresh-desktop-caches.sh PREFIX
set -u
prefix=$1
if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$prefix/share/applications" ]; then
    update-desktop-database -q "$prefix/share/applications" ||
        echo "warning: update-desktop-database failed on $prefix/share/applications" >&2
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -d "$prefix/share/icons/hicolor" ]; then
    gtk-update-icon-cache -q -t -f "$prefix/share/icons/hicolor" ||
        echo "warning: gtk-update-icon-cache failed on $prefix/share/icons/hicolor" >&2
fi
exit 0
