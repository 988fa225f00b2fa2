// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What the command line prints about files. A file name is chosen by whoever made the file,
// who may be another user of a shared folder: a name may hold an escape sequence that
// clears the screen or sets the terminal's title, or a newline that splits a line of the
// output into two. Every name and every text that may hold one (a converter's reason) is
// therefore passed through these functions before it reaches the error output or the
// standard output; the report's JSON escapes such characters on its own.

// A path as `ls` shows it on a terminal: unchanged when it holds no control character and
// no byte that is not UTF-8; otherwise quoted whole in the shell's $'...' form, with \n,
// \t, \r, \a, \b, \f, \v, \\, \' and the rest as octal bytes ("\033"), so that it can be
// pasted back into a shell: $'new\nline.pdf', $'\033]0;title\a.pdf'.
QString shownName(const QString& path);

// The same for a name known only as the bytes it has on disk: bytes that are not UTF-8 are
// shown in octal ($'bad\377.pdf').
QString shownNameBytes(const QByteArray& bytes);

// A free text (a reason, a message from the converter) with every control character
// written as its escape (\n, \033) and no quotes: the text stays one line and moves nothing.
QString withoutControls(const QString& text);

// The bytes of a name as valid UTF-8 text, every byte that is not part of valid UTF-8
// written as \xNN ("bad\xff.pdf"): what a JSON string can hold of such a name.
QString textWithEscapedBytes(const QByteArray& bytes);
