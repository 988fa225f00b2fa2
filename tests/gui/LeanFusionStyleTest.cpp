// SPDX-License-Identifier: GPL-3.0-or-later
// The window under LeanFusionStyle looks exactly as under Qt's Fusion style, each element it
// draws its own way is the same to the pixel at every size, and the program's hand pointer is
// read as the cursor it is: without the image plugins Qt would try on a picture whose format it
// is not told.

#include "gui/LeanFusionStyle.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The application takes ownership of the style it is given. Polishing before the grab makes the
// picture show the new style. Callers set Fusion back afterwards so that later tests start from
// the usual style.
QImage drawnUnder(QStyle* style, MainWindow& window) {
    QApplication::setStyle(style);  // the application owns it from now on
    window.ensurePolished();
    return window.grab().toImage();
}

// One element drawn by a style into a picture whose ground changes in both directions (what
// is drawn over it shows where it is blended differently).
using ElementDrawing = std::function<void(QStyle&, QPainter&, const QRect&)>;

// The picture is 24 pixels larger than the element, and the element is drawn at (12, 12), so a
// margin of 12 pixels on every side catches anything drawn outside its rectangle. For size 8x30
// the image is 32x54 and the element covers x 12..19, y 12..41. The gradient runs from light
// yellow at the top left to blue at the bottom right, so a pixel blended differently shows up
// against the ground. The smooth flag sets SmoothPixmapTransform, which only matters where a
// pixmap is scaled.
QImage drawnElement(QStyle& style, const ElementDrawing& draw, QSize size, bool smooth) {
    QImage image(size + QSize(24, 24), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, image.width(), image.height());
    ground.setColorAt(0, QColor(250, 240, 200));
    ground.setColorAt(1, QColor(40, 90, 160));
    painter.fillRect(image.rect(), ground);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    draw(style, painter, QRect(QPoint(12, 12), size));
    return image;
}

// Both styles receive the same option, with font metrics taken from the application font.
void drawGroupFrame(QStyle& style, QPainter& painter, const QRect& rect) {
    QStyleOptionFrame option;
    option.rect = rect;
    option.fontMetrics = QFontMetrics(QApplication::font());
    style.drawPrimitive(QStyle::PE_FrameGroupBox, &option, &painter);
}

// Returns a drawing bound to one section position, so a single function serves the first, last and
// only sections in the case table.
ElementDrawing headerSection(QStyleOptionHeader::SectionPosition position) {
    return [position](QStyle& style, QPainter& painter, const QRect& rect) {
        QStyleOptionHeader option;
        option.rect = rect;
        option.position = position;
        option.orientation = Qt::Horizontal;
        option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Horizontal;
        style.drawControl(QStyle::CE_HeaderSection, &option, &painter);
    };
}

// Only the groove is drawn, with no progress value, so the comparison covers the bar's background
// alone.
void drawProgressGroove(QStyle& style, QPainter& painter, const QRect& rect) {
    QStyleOptionProgressBar option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    style.drawControl(QStyle::CE_ProgressBarGroove, &option, &painter);
}

}  // namespace

// Each case is drawn once by Fusion and once by LeanFusionStyle, both with and without pixmap
// smoothing, and the two pictures must be equal.
TEST(LeanFusionStyle, EachElementIsDrawnAsFusionDrawsItAtEverySize) {
    struct Case {
        const char* element;
        ElementDrawing draw;
        QSize size;
    };
    // The sizes sit on either side of the bounds the case names give: a frame narrower than its
    // corners, one just past them, edges longer than 96 rows, and odd widths and heights.
    const std::vector<Case> cases = {
        {"frame smaller than its corners", drawGroupFrame, QSize(8, 30)},
        {"frame just past its corners", drawGroupFrame, QSize(13, 40)},
        {"frame with edges of over 96 rows", drawGroupFrame, QSize(40, 200)},
        {"frame of the window's size", drawGroupFrame, QSize(520, 121)},
        {"frame wide and tall", drawGroupFrame, QSize(601, 333)},
        {"narrow header section", headerSection(QStyleOptionHeader::Beginning), QSize(30, 21)},
        {"header section with its separator", headerSection(QStyleOptionHeader::Beginning),
         QSize(487, 21)},
        {"last header section", headerSection(QStyleOptionHeader::End), QSize(300, 21)},
        {"only header section", headerSection(QStyleOptionHeader::OnlyOneSection), QSize(65, 30)},
        {"narrow progress groove", drawProgressGroove, QSize(30, 23)},
        {"progress groove", drawProgressGroove, QSize(577, 23)},
        {"tall progress groove", drawProgressGroove, QSize(130, 120)},
    };
    // This Fusion instance is never installed in the application, so the unique_ptr owns and
    // deletes it; the lean style lives on the stack for the same reason.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    LeanFusionStyle lean;
    for (const Case& c : cases) {
        for (const bool smooth : {false, true}) {
            const QImage expected = drawnElement(*fusion, c.draw, c.size, smooth);
            const QImage drawn = drawnElement(lean, c.draw, c.size, smooth);
            EXPECT_TRUE(drawn == expected) << c.element << (smooth ? ", smoothed" : "");
        }
    }
}

TEST(LeanFusionStyle, TheWindowIsDrawnPixelForPixelAsUnderFusion) {
    WindowFixture f;
    MainWindow& w = f.start();
    w.show();
    const QImage fusion = drawnUnder(QStyleFactory::create(QStringLiteral("fusion")), w);
    const QImage ours = drawnUnder(new LeanFusionStyle, w);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_FALSE(fusion.isNull());
    EXPECT_EQ(ours.size(), fusion.size());
    EXPECT_TRUE(ours == fusion) << "the window differs from Fusion's drawing";
}

// useLeanFusionStyle replaces the current style only when it is Fusion: under the windows style it
// changes nothing. The last line restores Fusion for the tests that follow.
TEST(LeanFusionStyle, OnlyFusionIsReplaced) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    useLeanFusionStyle();
    EXPECT_EQ(dynamic_cast<LeanFusionStyle*>(QApplication::style()), nullptr);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    useLeanFusionStyle();
    EXPECT_NE(dynamic_cast<LeanFusionStyle*>(QApplication::style()), nullptr);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
}

// The cursor file from the build folder is copied into the program folder before start-up.
// Start-up must read it without an error box and make it a 32x32 bitmap cursor for the hand
// pointer.
TEST(StartUp, TheShippedHandPointerBecomesTheHandOverButtons) {
    WindowFixture f;
    ASSERT_TRUE(QFile::copy(QDir(TESSARINE_BINARY_DIR).filePath(QStringLiteral("HAND-M.CUR")),
                            QDir(f.programFolder()).filePath(QStringLiteral("HAND-M.CUR"))));
    MainWindow& w = f.start();
    EXPECT_TRUE(f.dialogs.messages.empty());
    w.setMousePointer(Pointer::Hand);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w.cursor().pixmap().size(), QSize(32, 32));
}
