// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What djvudump (DjVuLibre) says about a file: the end-to-end tests check real results
// with it.
namespace djvu {

// True when both pdf2djvu and djvudump can be found on the PATH.
bool toolsInstalled();

// djvudump's listing of the file; empty when djvudump could not read it.
QString dump(const QString& path);

// The page count of a listing: N for a bundled document ("(bundled, 4 files 3 pages)"),
// 1 for a single page, -1 when the listing is no DjVu document.
int pageCountOfListing(const QString& listing);

// The page count of a DjVu file as djvudump reports it; -1 when it is no DjVu file.
int pageCount(const QString& path);

}  // namespace djvu
