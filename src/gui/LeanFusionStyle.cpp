// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/LeanFusionStyle.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QStyleOption>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>

namespace {

const QString kFusionFrame =
    QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
constexpr int kFrameTopGap = 3;      // below the title, as Fusion leaves it
constexpr int kFrameCornerSize = 6;  // the picture's corners, drawn unstretched
// Below Qt's 96: the rows of a fill drawn at once (a row may be cut in pieces by children),
// and the width of a strip or of a narrow drawing.
constexpr int kRowsPerDrawing = 16;
constexpr int kColumnsPerDrawing = 64;
// Columns kept at either end of a widened header section (its separator lines are the last two).
constexpr int kSectionEndColumns = 8;

// The brush of a picture's pixel: its colour where that comes out as the same pixel (a solid
// fill is the cheapest), else the pixel itself as a pattern.
QBrush pixelBrush(const QPixmap& picture, const QPoint& at) {
    const QImage pixel = picture.copy(QRect(at, QSize(1, 1)))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = pixel.pixel(0, 0);
    const QColor colour = QColor::fromRgba(qUnpremultiply(premultiplied));
    if (qPremultiply(colour.rgba()) == premultiplied) {
        return QBrush(colour);
    }
    return QBrush(QPixmap::fromImage(pixel));
}

// The nine pieces of a border picture (corners kept, edges and middle stretched) without the
// middle, placed as Qt's border drawing places them, so that they come out the same to the
// pixel, also when the picture is smoothed.
QVarLengthArray<QPainter::PixmapFragment, 8> borderPieces(const QRect& box, const QSize& picture) {
    const int corner = kFrameCornerSize;
    const qreal boxX[] = {qreal(box.left()), qreal(box.left() + corner),
                          qreal(box.left() + box.width() - corner),
                          qreal(box.left() + box.width())};
    const qreal boxY[] = {qreal(box.top()), qreal(box.top() + corner),
                          qreal(box.top() + box.height() - corner),
                          qreal(box.top() + box.height())};
    const int pictureX[] = {0, corner, picture.width() - corner, picture.width()};
    const int pictureY[] = {0, corner, picture.height() - corner, picture.height()};
    QVarLengthArray<QPainter::PixmapFragment, 8> pieces;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) {
                continue;
            }
            const QRectF source(pictureX[column], pictureY[row],
                                pictureX[column + 1] - pictureX[column],
                                pictureY[row + 1] - pictureY[row]);
            const QPointF centre((boxX[column] + boxX[column + 1]) / 2,
                                 (boxY[row] + boxY[row + 1]) / 2);
            pieces.append(QPainter::PixmapFragment::create(
                centre, source, (boxX[column + 1] - boxX[column]) / source.width(),
                (boxY[row + 1] - boxY[row]) / source.height()));
        }
    }
    return pieces;
}

// `narrow` made `width` wide: its first and last `ends` columns kept, the one after the first
// ones repeated between them.
QImage widened(const QImage& narrow, int width, int ends) {
    QImage wide(width, narrow.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < narrow.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(narrow.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(wide.scanLine(y));
        std::copy(from, from + ends, to);
        std::fill(to + ends, to + width - ends, from[ends]);
        std::copy(from + narrow.width() - ends, from + narrow.width(), to + width - ends);
    }
    return wide;
}

}  // namespace

LeanFusionStyle::LeanFusionStyle() : QProxyStyle(QStringLiteral("fusion")) {
    QImageReader reader(kFusionFrame, "png");
    reader.setAutoDetectImageFormat(false);
    frame_ = QPixmap::fromImage(reader.read());
    // The picture's middle is of one colour (the tests hold the frame to Fusion's drawing).
    if (frame_.width() > 2 * kFrameCornerSize && frame_.height() > 2 * kFrameCornerSize) {
        middle_ = pixelBrush(frame_, QPoint(kFrameCornerSize, kFrameCornerSize));
    }
}

void LeanFusionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox || frame_.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const bool untitled = box && !box->isCheckable() && box->title().isEmpty();
    const int top = untitled ? kFrameTopGap
                             : std::max(pixelMetric(PM_ExclusiveIndicatorHeight),
                                        option->fontMetrics.height()) +
                                   kFrameTopGap;
    drawFrame(painter, option->rect.adjusted(0, top, 0, 0));
}

void LeanFusionStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const bool plain = painter->device() && painter->device()->devicePixelRatio() == 1.0;
    if (plain && element == CE_HeaderSection) {
        drawHeaderSection(option, painter, widget);
    } else if (plain && element == CE_ProgressBarGroove) {
        drawInStrips(element, option, painter, widget);
    } else {
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void LeanFusionStyle::drawFrame(QPainter* painter, const QRect& rect) const {
    const int corner = kFrameCornerSize;
    if (rect.width() <= 2 * corner || rect.height() <= 2 * corner ||
        middle_.style() == Qt::NoBrush) {
        // Smaller than its corners: Qt shrinks them.
        qDrawBorderPixmap(painter, rect, QMargins(corner, corner, corner, corner), frame_);
        return;
    }
    const auto pieces = borderPieces(rect, frame_.size());
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (antialiased && painter->combinedTransform().type() != QTransform::TxNone) {
        painter->setRenderHint(QPainter::Antialiasing, false);  // as Qt's border drawing does
    }
    painter->drawPixmapFragments(pieces.constData(), static_cast<int>(pieces.size()), frame_);
    const QRect middle = rect.adjusted(corner, corner, -corner, -corner);
    for (int top = middle.top(); top <= middle.bottom(); top += kRowsPerDrawing) {
        const int rows = std::min(kRowsPerDrawing, middle.bottom() + 1 - top);
        painter->fillRect(QRect(middle.left(), top, middle.width(), rows), middle_);
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void LeanFusionStyle::drawHeaderSection(const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const {
    const QRect rect = option->rect;
    if (rect.width() <= kColumnsPerDrawing || rect.height() <= 0 ||
        !qstyleoption_cast<const QStyleOptionHeader*>(option)) {
        QProxyStyle::drawControl(CE_HeaderSection, option, painter, widget);
        return;
    }
    // Fusion draws a section into a picture of its own and puts that in place: drawn narrow
    // into a clear image, it is that picture, narrow.
    const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option);
    std::unique_ptr<QStyleOptionHeader> narrowOption =
        v2 ? std::make_unique<QStyleOptionHeaderV2>(*v2)
           : std::make_unique<QStyleOptionHeader>(
                 *qstyleoption_cast<const QStyleOptionHeader*>(option));
    narrowOption->rect = QRect(0, 0, kColumnsPerDrawing, rect.height());
    QImage narrow(narrowOption->rect.size(), QImage::Format_ARGB32_Premultiplied);
    narrow.fill(Qt::transparent);
    {
        QPainter narrowPainter(&narrow);
        QProxyStyle::drawControl(CE_HeaderSection, narrowOption.get(), &narrowPainter, widget);
    }
    painter->drawImage(rect.topLeft(), widened(narrow, rect.width(), kSectionEndColumns));
}

void LeanFusionStyle::drawInStrips(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    // Fusion draws the whole element into each strip; the strip's bounds cut its lines.
    const QRect bounds = option->rect.adjusted(-4, -4, 4, 4);  // Fusion's shadow lies outside
    for (int left = bounds.left(); left <= bounds.right(); left += kColumnsPerDrawing) {
        painter->save();
        painter->setClipRect(QRect(left, bounds.top(), kColumnsPerDrawing, bounds.height()),
                             Qt::IntersectClip);
        QProxyStyle::drawControl(element, option, painter, widget);
        painter->restore();
    }
}

void useLeanFusionStyle() {
    if (QApplication::style()->name() == QLatin1String("fusion")) {
        QApplication::setStyle(new LeanFusionStyle);
    }
}
