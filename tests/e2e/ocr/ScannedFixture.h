// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// A PDF made for the text recognition tests: pages of known text drawn into images at
// 300 dpi and put in the PDF as pictures only (no text at all, like a scan), and after them
// one page whose text is real PDF text. Each page is exactly as large as its image, so
// that the DjVu page made at 300 dpi has the image's pixels.
namespace ocrfixture {

constexpr int kDpi = 300;

struct ScannedPage {
    QStringList lines;  // the text drawn, line by line
};

struct Fixture {
    QList<ScannedPage> scans;  // the first pages
    QStringList textLines;     // the last page, as real text
    // Where the first word of the first scanned page was drawn, in the image's pixels from
    // the top-left corner.
    QRect firstWordBox;
    int pageWidth = 0;  // in pixels at kDpi
    int pageHeight = 0;
};

// Known text for `scans` scanned pages.
Fixture knownText(int scans);

// Writes the fixture's PDF; false when it could not be written.
bool writeFixturePdf(const QString& path, Fixture& fixture);

// The character error rate of `recognised` against `expected`: their edit distance over the
// expected characters, with all runs of white space (and of the control characters that
// djvutxt puts between zones) taken as one blank.
double characterErrorRate(const QString& recognised, const QString& expected);

}  // namespace ocrfixture
