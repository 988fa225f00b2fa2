// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QProxyStyle>

class QApplication;

// Qt's Fusion style with one change that a user does not see: the frame of a group box is drawn
// from Fusion's own picture, read once as the PNG it is. Fusion names the picture without its
// format each time it paints, and Qt's image reader then loads every image plugin installed
// (SVG's with its library) to ask whether it knows the file: a tenth of the window's start.
// The frame is drawn where Fusion draws it, from the same picture.
class GroupFrameStyle : public QProxyStyle {
public:
    GroupFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    QPixmap frame_;
};

// Puts GroupFrameStyle in place of the application's style when that is Fusion, and leaves any
// other style alone.
void useGroupFrameStyle();
