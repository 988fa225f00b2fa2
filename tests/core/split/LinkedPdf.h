// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A small PDF that has everything a join must keep: an outline (nested), links between pages
// far apart, document information (title, author, dates), page labels (roman, then
// arabic), and on every page text in the one font and the one picture all pages share.
QByteArray linkedPdf(int pages);
