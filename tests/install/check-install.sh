#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks of the installed program, on a staged install (DESTDIR) below STAGE with the
# prefix /usr. Each check is its own CTest test:
#
#   check-install.sh stage BUILD STAGE    install the build into STAGE (fresh)
#   check-install.sh files BUILD STAGE    exactly the expected files, with sane contents
#   check-install.sh validate STAGE       desktop-file-validate and appstreamcli
#   check-install.sh desktop STAGE        the menu entry claims PDF documents only, under its
#                                         own name as the window's class
#   check-install.sh mime-default STAGE   installed into a scratch XDG data folder, the entry
#                                         opens PDF documents and never folders
#   check-install.sh version STAGE V      --version, manual page, AppStream data and changelog
#                                         all say version V alike
#   check-install.sh licence STAGE SRC    GPL-3.0-or-later in the copyright file, the AppStream
#                                         data and COPYING
#   check-install.sh manpage STAGE        the manual page names every option of --help, and
#                                         has its date, both synopses and the added sections
#   check-install.sh convert STAGE        the installed program converts its samples
#   check-install.sh relocated STAGE      a copy moved elsewhere finds its own folder
set -euo pipefail

id=org.tessarine_studio.TessarineStudio
check=$1
shift

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A headless environment: the command-line mode needs no window system.
headless() {
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY= "$@"
}

case $check in
stage)
    build=$1 stage=$2
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
    ;;

files)
    build=$1 usr=$2/usr
    expected=$(
        {
            echo bin/tessarine-studio
            echo libexec/tessarine-studio/tessarine-studio-reader
            echo share/applications/$id.desktop
            echo share/doc/tessarine-studio/changelog.gz
            echo share/doc/tessarine-studio/copyright
            for n in 16 24 32 48 64 128 256; do
                echo "share/icons/hicolor/${n}x$n/apps/$id.png"
            done
            echo share/icons/hicolor/scalable/apps/$id.svg
            echo share/man/man1/tessarine-studio.1.gz
            echo share/metainfo/$id.metainfo.xml
            echo share/tessarine-studio/HAND-M.CUR
            echo share/tessarine-studio/drag.ico
            (cd "$build" && find Samples -type f -name '*.pdf' | sed 's|^|share/tessarine-studio/|')
        } | LC_ALL=C sort
    )
    [ "$(cd "$build" && find Samples -type f -name '*.pdf' | wc -l)" -ge 1 ] ||
        fail "the build has no sample documents"
    found=$(cd "$usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
    if [ "$found" != "$expected" ]; then
        diff <(echo "$expected") <(echo "$found") >&2 || true
        fail "installed files differ from the expected list (< expected, > installed)"
    fi
    [ -x "$usr/bin/tessarine-studio" ] || fail "the program is not executable"
    [ -x "$usr/libexec/tessarine-studio/tessarine-studio-reader" ] ||
        fail "the document reader is not executable"
    # Only the reader loads the PDF and DjVu libraries; the window starts without them.
    # (The headers are read whole first: grep -q ending early would fail the pipe.)
    needed=$(objdump -p "$usr/bin/tessarine-studio")
    ! grep -E 'NEEDED +lib(poppler|djvulibre)' <<<"$needed" ||
        fail "the program itself links the PDF or DjVu library"
    needed=$(objdump -p "$usr/libexec/tessarine-studio/tessarine-studio-reader")
    grep -qE 'NEEDED +libpoppler-cpp' <<<"$needed" || fail "the document reader does not link poppler-cpp"
    for n in 16 24 32 48 64 128 256; do
        file -b "$usr/share/icons/hicolor/${n}x$n/apps/$id.png" | grep -q "PNG image data, $n x $n," ||
            fail "the ${n}x$n icon is not a PNG image of that size"
    done
    grep -q '<svg width="256" height="256"' "$usr/share/icons/hicolor/scalable/apps/$id.svg" ||
        fail "the scalable icon is not an SVG image of 256 pixels"
    for f in "$usr"/share/tessarine-studio/Samples/*.pdf; do
        head -c 5 "$f" | grep -q '%PDF-' || fail "$f is not a PDF document"
    done
    # Everything readable by all, nothing writable by others.
    bad=$(find "$usr" \( -type f ! -perm -0444 \) -o -perm /0022 ! -type l -o \
        \( -type d ! -perm 0755 \))
    [ -z "$bad" ] || fail "wrong permissions: $bad"
    ;;

validate)
    usr=$1/usr
    desktop=$usr/share/applications/$id.desktop
    desktop-file-validate "$desktop"
    appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"
    grep -qx 'Exec=tessarine-studio %F' "$desktop" || fail "Exec line"
    grep -qx "Icon=$id" "$desktop" || fail "Icon line"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
        "$usr/share/metainfo/$id.metainfo.xml" || fail "launchable"
    ;;

desktop)
    # Only PDF documents: folders are the file manager's to open (a folder named on the
    # command line is still scanned). The window names itself after the entry (the test
    # test_install checks the program's side), so docks group it with the entry.
    usr=$1/usr
    desktop=$usr/share/applications/$id.desktop
    mime=$(grep '^MimeType=' "$desktop") || fail "no MimeType line"
    [ "$(grep -c '^MimeType=' "$desktop")" = 1 ] || fail "more than one MimeType line"
    claimed=$(echo "${mime#MimeType=}" | tr ';' '\n' | sed '/^$/d')
    [ "$claimed" = application/pdf ] || fail "claims more than application/pdf: $claimed"
    wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    [ "$wmclass" = "$(basename "$desktop" .desktop)" ] ||
        fail "StartupWMClass '$wmclass' is not the entry's name"
    ;;

mime-default)
    # A scratch desktop with nothing but the installed entry, after the MIME cache was
    # updated as the package's trigger does: the entry is the default for PDF documents
    # and never for folders.
    usr=$1/usr
    command -v xdg-mime >/dev/null || fail "xdg-mime is not installed (xdg-utils)"
    command -v update-desktop-database >/dev/null || fail "update-desktop-database is missing"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/share" "$work/home/.local/share" "$work/config"
    cp -r "$usr/share/applications" "$work/share/"
    update-desktop-database -q "$work/share/applications"
    query() {
        env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
            -u GNOME_DESKTOP_SESSION_ID -u MATE_DESKTOP_SESSION_ID -u WAYLAND_DISPLAY \
            DISPLAY= HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
            XDG_DATA_DIRS="$work/share" XDG_CONFIG_HOME="$work/config" \
            XDG_CONFIG_DIRS="$work/config" xdg-mime query default "$1"
    }
    pdf=$(query application/pdf)
    folder=$(query inode/directory)
    echo "default for application/pdf: '$pdf', for inode/directory: '$folder'"
    [ "$pdf" = "$id.desktop" ] || fail "not offered for PDF documents: '$pdf'"
    [ -z "$folder" ] || fail "the default for folders is '$folder'"
    ;;

version)
    usr=$1/usr version=$2
    printed=$(headless "$usr/bin/tessarine-studio" --version)
    [ "$printed" = "tessarine-studio $version" ] || fail "--version prints '$printed'"
    gzip -dc "$usr/share/man/man1/tessarine-studio.1.gz" | grep -q "^\.TH .* \"Tessarine Studio $version\" " ||
        fail "the manual page's footer has another version"
    grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
        fail "the AppStream release has another version"
    gzip -dc "$usr/share/doc/tessarine-studio/changelog.gz" | head -1 |
        grep -q "^tessarine-studio ($version) " || fail "the changelog's newest entry is not $version"
    ;;

licence)
    usr=$1/usr src=$2
    grep -qx 'License: GPL-3+' "$usr/share/doc/tessarine-studio/copyright" ||
        fail "copyright: no License: GPL-3+"
    ! grep -qi 'proprietary\|all rights reserved' "$usr/share/doc/tessarine-studio/copyright" ||
        fail "copyright still says proprietary"
    grep -q '<project_license>GPL-3.0-or-later</project_license>' \
        "$usr/share/metainfo/$id.metainfo.xml" || fail "AppStream project_license"
    cmp -s "$src/COPYING" /usr/share/common-licenses/GPL-3 ||
        grep -q 'GNU GENERAL PUBLIC LICENSE' "$src/COPYING" || fail "COPYING is not the GPL"
    grep -q '^ *Version 3, 29 June 2007' "$src/COPYING" || fail "COPYING is not version 3"
    ;;

manpage)
    usr=$1/usr
    page=$(gzip -dc "$usr/share/man/man1/tessarine-studio.1.gz")
    help=$(headless "$usr/bin/tessarine-studio" --help)
    grep -qE '^\.TH TESSARINE-STUDIO 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}" ' <<<"$page" ||
        fail "no .TH line with a date"
    for section in SYNOPSIS FILES EXAMPLES '"REPORTING BUGS"'; do
        grep -qx "\.SH $section" <<<"$page" || fail "no section $section"
    done
    synopses=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' <<<"$page" | grep -c '^\.B tessarine-studio$')
    [ "$synopses" = 2 ] || fail "$synopses synopsis lines, not 2"
    ! grep -q 'help\\-all\|Qt specific' <<<"$page" || fail "the page offers --help-all"
    grep -q 'share/tessarine\\-studio\|share/tessarine-studio' <<<"$page" ||
        fail "FILES does not name share/tessarine-studio"
    grep -q '^tessarine-studio \\- [a-z]' <<<"$page" || fail "no NAME line"
    options=$(grep -oE '^  (-[a-zA-Z?], )?--[a-z-]+' <<<"$help" | grep -oE -- '--[a-z-]+$')
    [ -n "$options" ] || fail "no options found in --help"
    for option in $options; do
        grep -qF "\\fB${option//-/\\-}\\fR" <<<"$page" || fail "the manual page lacks $option"
    done
    ;;

convert)
    usr=$1/usr
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/elsewhere" "$work/out"
    cd "$work/elsewhere"
    headless "$usr/bin/tessarine-studio" --convert --jobs 2 --output-dir "$work/out" \
        "$usr/share/tessarine-studio/Samples"
    for sample in "$usr"/share/tessarine-studio/Samples/*.pdf; do
        name=$(basename "$sample" .pdf)
        result="$work/out/$name.djvu"
        [ -s "$result" ] || fail "no result for $name"
        djvudump "$result" | head -1 | grep -q 'FORM:DJV' || fail "$result is not a DjVu file"
    done
    [ -z "$(ls -A "$work/elsewhere")" ] || fail "files were left in the working folder"
    ;;

relocated)
    # A copy of the installed tree under another prefix, with a converter shipped in the
    # program's folder: the moved program must take its files (and that converter) from
    # ../share/tessarine-studio beside its own folder.
    usr=$1/usr
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    prefix="$work/moved prefix"
    mkdir -p "$prefix" "$work/out" "$work/cwd"
    cp -a "$usr/." "$prefix/"
    shipped="$prefix/share/tessarine-studio/pdf2djvu"
    mkdir "$shipped"
    # Writes a one-page DjVu document that says where it came from, to the path after -o.
    cat >"$shipped/pdf2djvu" <<'SCRIPT'
#!/bin/sh
out=
while [ $# -gt 0 ]; do
    if [ "$1" = -o ]; then out=$2; fi
    shift
done
[ -n "$out" ] || exit 0
printf 'AT&TFORM\000\000\000\046DJVUINFO\000\000\000\012\000\001\000\001\030\000\054\001\026\001NOTE\000\000\000\010shipped!' >"$out"
SCRIPT
    chmod +x "$shipped/pdf2djvu"
    # A one-page document, so that the one-page result holds every page.
    sample="$work/one page.pdf"
    printf '%%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%%%EOF\n' >"$sample"
    cd "$work/cwd"
    headless "$prefix/bin/tessarine-studio" --convert --output-dir "$work/out" "$sample"
    grep -q shipped! "$work/out/$(basename "$sample" .pdf).djvu" ||
        fail "the moved program did not run the converter of its own folder"
    ;;

*)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check"
