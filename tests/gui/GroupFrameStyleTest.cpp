// SPDX-License-Identifier: GPL-3.0-or-later
// The window under GroupFrameStyle looks exactly as under Qt's Fusion style, and the program's
// hand pointer is read as the cursor it is: both without the image plugins Qt would try on
// a picture whose format it is not told.

#include "gui/GroupFrameStyle.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

QImage drawnUnder(QStyle* style, MainWindow& window) {
    QApplication::setStyle(style);  // the application owns it from now on
    window.ensurePolished();
    return window.grab().toImage();
}

}  // namespace

TEST(GroupFrameStyle, TheWindowIsDrawnPixelForPixelAsUnderFusion) {
    WindowFixture f;
    MainWindow& w = f.start();
    w.show();
    const QImage fusion = drawnUnder(QStyleFactory::create(QStringLiteral("fusion")), w);
    const QImage ours = drawnUnder(new GroupFrameStyle, w);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_FALSE(fusion.isNull());
    EXPECT_EQ(ours.size(), fusion.size());
    EXPECT_TRUE(ours == fusion) << "the group box frames differ from Fusion's";
}

TEST(GroupFrameStyle, OnlyFusionIsReplaced) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    useGroupFrameStyle();
    EXPECT_EQ(dynamic_cast<GroupFrameStyle*>(QApplication::style()), nullptr);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    useGroupFrameStyle();
    EXPECT_NE(dynamic_cast<GroupFrameStyle*>(QApplication::style()), nullptr);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
}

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
