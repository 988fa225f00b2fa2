// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>

// pdf2djvu and large memory pages. pdf2djvu clears a bitmap of tens of megabytes for every
// page and starts a helper program for it several times a page, so each page touches its
// memory afresh, one small memory page at a time; with the C library's large pages the same
// conversion takes a third to a half of the time and gives the same pages. The tools of text
// recognition (ddjvu, Tesseract) get the same settings (see core/ocr/TesseractProfile.cpp).

// The C library settings (GLIBC_TUNABLES) to hand to the converter, given those it would
// inherit (empty when unset): on Linux the inherited ones plus "glibc.malloc.hugetlb=1",
// unless they already choose that setting or the addition would make the variable longer
// than the system passes to a program (then unchanged: the converter starts as the user
// set it up). Elsewhere the inherited value, unchanged.
QString converterMemoryTunables(const QString& inherited);

// Sets GLIBC_TUNABLES in `environment` (what a child would inherit) to
// converterMemoryTunables() of its value; leaves it unset when that is empty.
void addConverterMemoryTunables(QProcessEnvironment& environment);

// True when the settings `tunables` choose large memory pages ("glibc.malloc.hugetlb" set
// to 1 or 2; the last one named counts).
bool tunablesChooseLargePages(const QString& tunables);

// True when a converter started now gets large memory pages: the system offers them and the
// settings it is handed (converterMemoryTunables() of this program's own) choose them.
bool converterGetsLargePages();
