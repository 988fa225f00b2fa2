// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBrush>
#include <QPixmap>
#include <QProxyStyle>

class QApplication;

// Qt's Fusion style, drawn pixel for pixel as Fusion draws it, with less work for the window's
// first drawing:
// - The frame of a group box comes from Fusion's own picture, read once as the PNG it is.
//   Fusion names the picture without its format each time it paints, and Qt's image reader
//   then loads every image plugin installed (SVG's with its library) to ask whether it knows
//   the file. Its corners and edges are drawn as Fusion draws them; its middle, of one colour,
//   is filled where Fusion has Qt scale it over the whole box.
// - Nothing is drawn as one long run of pixels. Qt's raster engine shares out any drawing of 96
//   lines or more (a row's pixels along a one-pixel line, or rows of a fill) to its thread pool
//   and waits for the threads; for the window's first drawing, starting and waking them cost
//   more than the drawing itself. A header section, which Fusion draws with its full-width
//   lines, is drawn narrow by Fusion and widened (its columns between the ends are alike); a
//   progress bar's groove is drawn by Fusion in strips; the group frame's middle in bands.
class LeanFusionStyle : public QProxyStyle {
public:
    LeanFusionStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    void drawFrame(QPainter* painter, const QRect& rect) const;
    void drawHeaderSection(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const;
    void drawInStrips(ControlElement element, const QStyleOption* option, QPainter* painter,
                      const QWidget* widget) const;

    QPixmap frame_;
    QBrush middle_;  // the picture's middle, of one colour
};

// Puts LeanFusionStyle in place of the application's style when that is Fusion, and leaves any
// other style alone.
void useLeanFusionStyle();
