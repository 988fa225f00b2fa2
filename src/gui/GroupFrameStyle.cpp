// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/GroupFrameStyle.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QStyleOption>

#include <algorithm>

namespace {

const QString kFusionFrame =
    QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
constexpr int kFrameTopGap = 3;      // below the title, as Fusion leaves it
constexpr int kFrameCornerSize = 6;  // the picture's corners, drawn unstretched

}  // namespace

// When the picture cannot be read, frame_ stays null and drawPrimitive leaves the frame to Fusion.
GroupFrameStyle::GroupFrameStyle() : QProxyStyle(QStringLiteral("fusion")) {
    QImageReader reader(kFusionFrame, "png");
    reader.setAutoDetectImageFormat(false);
    // Only the PNG handler is asked, since the format is given and detection is off.
    frame_ = QPixmap::fromImage(reader.read());
}

void GroupFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox || frame_.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const bool untitled = box && !box->isCheckable() && box->title().isEmpty();
    // A titled or checkable box, or a widget that is not a QGroupBox, gets its frame lowered by
    // the taller of the indicator and one text line, plus the gap: indicator 13 and text 16 give
    // 19.
    const int top = untitled ? kFrameTopGap
                             : std::max(pixelMetric(PM_ExclusiveIndicatorHeight),
                                        option->fontMetrics.height()) +
                                   kFrameTopGap;
    const QMargins corners(kFrameCornerSize, kFrameCornerSize, kFrameCornerSize, kFrameCornerSize);
    // The 6-pixel corners keep their size; the edges and the middle stretch to fill the rectangle.
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), corners, frame_);
}

void useGroupFrameStyle() {
    if (QApplication::style()->name() == QLatin1String("fusion")) {
        QApplication::setStyle(new GroupFrameStyle);
    }
}
