// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whether a file is a whole DjVu document, judged from its first 16 bytes and its size.
//
// A DjVu file is one IFF form: "AT&T", "FORM", the form's length as a big-endian 32-bit
// number, and the form type, "DJVU" for a single page or "DJVM" for a bundled document.
// The length counts every byte after the length field itself, so a complete file is 12
// bytes longer than that number (13 when the number is odd and the writer padded the form
// to an even size). A file cut short anywhere fails the test, and so does one with bytes
// added after its end.

// True when `head` (the file's first bytes, at least 16 of them) and `fileSize` describe a
// complete DjVu file.
bool isCompleteDjvuHeader(const QByteArray& head, qint64 fileSize);

// True when the file at `path` is a complete DjVu file; false when it is not, cannot be
// read, or is no regular file (which is never opened).
bool isCompleteDjvuFile(const QString& path);
