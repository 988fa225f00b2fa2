// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannedFixture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace ocrfixture {

namespace {

// A small A5-like page keeps the recognition quick.
constexpr int kWidth = 1500;
// Pixel sizes at kDpi. writeFixturePdf turns them into points as pixels × 72 / kDpi.
constexpr int kHeight = 1800;
constexpr int kMargin = 150;

QFont pageFont() {
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(56);  // about 13 points at 300 dpi
    return font;
}

// knownText takes four consecutive sentences per scan, wrapping around: scan 0 gets 0–3, scan 1
// gets 4–7, and a third scan would start again at 0.
const QStringList kSentences = {
    QStringLiteral("Tessarine converts quiet libraries of scanned books."),
    QStringLiteral("Every page without text is read by the engine."),
    QStringLiteral("The words are placed where they were printed,"),
    QStringLiteral("so that a reader finds and selects them later."),
    QStringLiteral("Seven green parcels arrived on a windy Tuesday."),
    QStringLiteral("Numbers like 1984 and 2026 should survive too."),
    QStringLiteral("A careful archivist checks the margins twice."),
    QStringLiteral("Bright lamps hang above the long oak tables."),
};

// Draws black text on a white grayscale page whose dots-per-metre come from kDpi / 0.0254. Lines
// advance by 1.5 line spacings. tightBoundingRect is relative to the baseline origin, so moving it
// by the margin and the first baseline gives the first word's box in page pixels.
QImage drawScan(const ScannedPage& page, QRect* firstWord) {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    QPainter painter(&image);
    painter.setFont(pageFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(pageFont());
    int baseline = kMargin + metrics.ascent();
    for (const QString& line : page.lines) {
        painter.drawText(kMargin, baseline, line);
        baseline += metrics.lineSpacing() * 3 / 2;
    }
    if (firstWord && !page.lines.isEmpty()) {
        const QString word = page.lines.first().section(u' ', 0, 0);
        *firstWord =
            metrics.tightBoundingRect(word).translated(kMargin, kMargin + metrics.ascent());
    }
    return image;
}

}  // namespace

// Every scan gets four lines, and the page size is copied so tests can check zones against it.
Fixture knownText(int scans) {
    Fixture fixture;
    for (int i = 0; i < scans; ++i) {
        ScannedPage page;
        for (int k = 0; k < 4; ++k) {
            page.lines << kSentences[(i * 4 + k) % kSentences.size()];
        }
        fixture.scans << page;
    }
    fixture.textLines = {QStringLiteral("This page has real text from the start."),
                         QStringLiteral("Its words come from the document itself.")};
    fixture.pageWidth = kWidth;
    fixture.pageHeight = kHeight;
    return fixture;
}

// With the resolution set to kDpi, painter coordinates are page pixels and each image fills its
// page exactly. The scans come first, then one page of real text stepping 100 pixels per line. The
// fixture is non-const because the first scan's word box is stored in it. Returns false if
// painting cannot begin, otherwise the result of end().
bool writeFixturePdf(const QString& path, Fixture& fixture) {
    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QSizeF(kWidth * 72.0 / kDpi, kHeight * 72.0 / kDpi),
                                 QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    for (int i = 0; i < fixture.scans.size(); ++i) {
        if (i > 0) {
            writer.newPage();
        }
        const QImage image = drawScan(fixture.scans[i], i == 0 ? &fixture.firstWordBox : nullptr);
        painter.drawImage(QRect(0, 0, kWidth, kHeight), image);
    }
    writer.newPage();
    painter.setFont(pageFont());
    int baseline = kMargin + QFontMetrics(pageFont()).ascent();
    for (const QString& line : fixture.textLines) {
        painter.drawText(kMargin, baseline, line);
        baseline += 100;
    }
    return painter.end();
}

double characterErrorRate(const QString& recognised, const QString& expected) {
    // djvutxt marks the ends of zones with control characters (paragraphs: \037).
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x00-\\x1f]+"));
    // Runs of whitespace and control characters become single spaces on both sides, so only the
    // words and their order count.
    const QString a = QString(recognised).replace(blanks, QStringLiteral(" ")).trimmed();
    const QString b = QString(expected).replace(blanks, QStringLiteral(" ")).trimmed();
    // Edit distance kept in a single row. Example: "cat" against "cut" needs one substitution, so
    // the rate is 1/3. The rate can exceed 1 when the recognised text is much longer than
    // expected.
    std::vector<int> row(static_cast<size_t>(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j − 1 before it is overwritten, for the substitution
        // step.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<size_t>(j)];
            row[static_cast<size_t>(j)] = std::min({above + 1, row[static_cast<size_t>(j - 1)] + 1,
                                                    diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    // An empty expected text gives 0 if the recognised text is also empty, otherwise 1.
    return b.isEmpty() ? (a.isEmpty() ? 0.0 : 1.0) : double(row.back()) / b.size();
}

}  // namespace ocrfixture
