// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The number of pages of a document, or nothing when it cannot be told.
using PageCount = std::optional<int>;

// The pages of a PDF file, read with the PDF library (poppler) from the file's cross-
// reference table and page tree; nothing when the library cannot open the file (damaged,
// locked by a password, no PDF at all) or it is no regular file. May take a while for a
// large damaged file that the library rebuilds: call it away from the window's thread.
// Safe to call from one thread at a time.
PageCount countPdfPages(const QString& path);

// The pages of a DjVu document, as DjVuLibre reads them from its directory; nothing when
// the library cannot read it or it is no regular file. The whole file passes through the
// library's memory while it is read. Check the structure first (checkDjvuFile): the
// library does not look at every page.
PageCount countDjvuPages(const QString& path);
