// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AppIcon.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kInk(11, 78, 82);          // outlines
const QColor kTealLight(31, 170, 166);  // badge, top
const QColor kTealDark(9, 104, 108);    // badge, bottom
const QColor kFold(160, 218, 214);
const QColor kRule(178, 210, 209);  // text lines on the page

// The letters "D" and "j" as shapes (no font needed), in the 256-unit drawing.
QPainterPath monogram() {
    // Outer "D": a top edge from x 46 to 80, then a half ellipse centred at (80, 178) swept
    // clockwise from its top to its bottom at y 214, closed back along the stem.
    QPainterPath d;
    d.moveTo(46, 142);
    d.lineTo(80, 142);
    d.arcTo(QRectF(46, 142, 68, 72), 90, -180);
    d.lineTo(46, 214);
    d.closeSubpath();
    QPainterPath hole;
    hole.moveTo(64, 159);
    hole.lineTo(80, 159);
    hole.arcTo(QRectF(63, 159, 34, 38), 90, -180);
    hole.lineTo(64, 197);
    hole.closeSubpath();
    // The smaller "D" cut out of the larger one leaves the letter's counter transparent to the
    // white fill.
    d = d.subtracted(hole);

    // Stem 18 units wide from y 158, hooking left to x 112 at the bottom; the dot is a circle of
    // radius 10 above the stem.
    QPainterPath j;
    j.moveTo(126, 158);
    j.lineTo(144, 158);
    j.lineTo(144, 214);
    j.cubicTo(144, 232, 132, 238, 112, 236);
    j.lineTo(112, 221);
    j.cubicTo(122, 222, 126, 219, 126, 212);
    j.closeSubpath();
    j.addEllipse(QPointF(135, 140), 10, 10);
    return d.united(j);
}

}  // namespace

QList<int> applicationIconSizes() {
    return {256, 128, 48, 32};
}

void paintApplicationIcon(QPainter& p, int size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn in 256 units; at size 32 the factor is 0.125, so a 6-unit outline
    // would be under a pixel, while 10 gives 1.25.
    p.scale(size / 256.0, size / 256.0);
    // Of the sizes the icon holds, 48 and 32 are small: thicker lines and no rules on the page.
    const bool small = size < 64;
    const double outline = small ? 10 : 6;  // stays visible when scaled down

    // The page with its folded top right corner.
    QPainterPath page;
    page.moveTo(64, 18);
    page.lineTo(180, 18);
    page.lineTo(226, 64);
    page.lineTo(226, 238);
    page.lineTo(64, 238);
    page.closeSubpath();
    QLinearGradient paper(0, 18, 0, 238);
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(228, 242, 241));
    p.setPen(QPen(kInk, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    p.drawPath(page);

    QPainterPath fold;
    fold.moveTo(180, 18);
    fold.lineTo(180, 64);
    fold.lineTo(226, 64);
    fold.closeSubpath();
    p.setBrush(kFold);
    p.drawPath(fold);

    if (!small) {
        p.setPen(QPen(kRule, 9, Qt::SolidLine, Qt::RoundCap));
        for (int y : {52, 76, 100}) {
            // The top rule ends at 158, short of the fold that starts at x 180; the two lower ones
            // run to 200.
            p.drawLine(QPointF(90, y), QPointF(y == 52 ? 158 : 200, y));
        }
    }

    // The badge with the "Dj" mark, overlapping the page's lower left part.
    const QRectF badge(22, 118, 146, 130);
    QLinearGradient teal(0, badge.top(), 0, badge.bottom());
    teal.setColorAt(0, kTealLight);
    teal.setColorAt(1, kTealDark);
    p.setPen(QPen(kInk, small ? 6 : 4));
    p.setBrush(teal);
    p.drawRoundedRect(badge, 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(monogram());
    p.restore();
}

QImage drawApplicationIconImage(int size) {
    // Premultiplied ARGB, cleared to transparent, so only the drawing is opaque.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintApplicationIcon(p, size);
    // Painting is ended before the image is returned.
    p.end();
    return image;
}

namespace {

// Draws each size the first time something asks for it, so the start-up pays for none.
class DrawnIconEngine : public QIconEngine {
public:
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int size : applicationIconSizes()) {
            sizes << QSize(size, size);
        }
        return sizes;
    }

    QPixmap pixmap(const QSize& wanted, QIcon::Mode mode, QIcon::State state) override {
        // The smallest drawn size that covers the request, else the largest.
        int size = applicationIconSizes().front();
        for (int candidate : applicationIconSizes()) {
            if (candidate >= qMax(wanted.width(), wanted.height())) {
                size = candidate;
            }
        }
        // operator[] inserts a null pixmap for a new size, so each size is drawn on its first
        // request and reused after; clone() copies the sizes drawn so far.
        QPixmap& drawn = drawn_[size];
        if (drawn.isNull()) {
            drawn = QPixmap::fromImage(drawApplicationIconImage(size));
        }
        // A request of a drawn size gets the cached pixmap itself; any other is scaled smoothly,
        // and a non-square request gets the square fitted inside it.
        QPixmap result = drawn.size() == wanted
                             ? drawn
                             : drawn.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Q_UNUSED(mode);
        Q_UNUSED(state);
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    QMap<int, QPixmap> drawn_;
};

}  // namespace

QIcon drawApplicationIcon() {
    // QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine);
}
