// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"

#include <QString>

// Page counts made by the PDF and DjVu libraries. Part of the document reader's own library
// (tessarine_reading), which only the reader program links: the window and the command line
// never load the libraries (see DocumentService.h).

// The pages of a PDF file, read with the PDF library (poppler) from the file's cross-
// reference table and page tree; nothing when the library cannot open the file (damaged,
// locked by a password, no PDF at all) or it is no regular file. May take a while for a
// large damaged file that the library rebuilds, or gigabytes of memory: call it in the
// reading child only (see DocumentService.h).
PageCount countPdfPages(const QString& path);

// The pages of a DjVu document, as DjVuLibre reads them from its directory, when it reads
// every page's information too; nothing when the library cannot read them or it is no
// regular file. The whole file passes through the
// library's memory while it is read. Check the structure first (checkDjvuFile): the
// library does not look at every chunk. Both read untrusted documents: call them in the
// reading child only (see DocumentService.h).
PageCount countDjvuPages(const QString& path);
