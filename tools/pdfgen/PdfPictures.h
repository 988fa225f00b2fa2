// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the test documents, drawn in code: a landscape for the pages with an image,
// and a grey page as a scanner gives it. Both are returned as PNG-predicted rows for Flate.
#pragma once

#include <QByteArray>

namespace pdfgen {

constexpr int kImageWidth = 300;
constexpr int kImageHeight = 200;
constexpr int kScanWidth = 1240;  // A4 at 150 dpi
constexpr int kScanHeight = 1754;

// A landscape (sky, sun, two rows of hills) whose colours and shapes change with variant:
// RGB rows, each with its filter byte ("Sub" or "Up").
QByteArray pictureRows(int variant);

// A grey page whose grain and lines of words change with variant: grey rows, each with the
// filter byte "Up".
QByteArray scanRows(int variant);

}  // namespace pdfgen
