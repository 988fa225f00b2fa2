// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Assets are read from the build folder, so these tests check the files the build produced.
QString built(const QString& name) {
    return QDir(TESSARINE_BINARY_DIR).filePath(name);
}

// An unreadable file gives empty bytes, which the size and content checks below then reject.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(Assets, HandPointerIsACursorWithItsHotspotOnTheDrawing) {
    const QByteArray bytes = readAll(built("HAND-M.CUR"));
    // 22 bytes are the 6-byte file header plus one 16-byte image entry, the least a one-image
    // cursor needs.
    ASSERT_GE(bytes.size(), 22);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(data + 2), 2);  // file type: cursor
    EXPECT_EQ(qFromLittleEndian<quint16>(data + 4), 1);  // one image

    const QImage image = QImageReader(built("HAND-M.CUR"), "cur").read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_FALSE(QPixmap(built("HAND-M.CUR"), "CUR").isNull());

    // A cursor's image entry holds the hotspot at its bytes 4 and 6, which are 10 and 12 from the
    // file's start. Alpha above 0 at that point means the click point lies on the drawing, not on
    // transparent padding.
    const QPoint hotspot(qFromLittleEndian<quint16>(data + 10),
                         qFromLittleEndian<quint16>(data + 12));
    ASSERT_TRUE(image.rect().contains(hotspot));
    EXPECT_GT(qAlpha(image.pixel(hotspot)), 0);
}

TEST(Assets, DragPointerLoads) {
    const QPixmap pixmap(built("drag.ico"));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
}

// Checks both the icon drawn in code and the stored file; the file must hold the four sizes in
// this order, largest first.
TEST(Assets, ProgramIconHasFourSizes) {
    const QList<QSize> expected = {{256, 256}, {128, 128}, {48, 48}, {32, 32}};
    const QList<QSize> drawn = drawApplicationIcon().availableSizes();
    for (const QSize& size : expected) {
        EXPECT_TRUE(drawn.contains(size)) << size.width();
    }

    QImageReader reader(built("tessarine.ico"), "ico");
    ASSERT_EQ(reader.imageCount(), 4);
    QList<QSize> stored;
    // The do-while reads the current image before the first jump, so no image is skipped.
    do {
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << qPrintable(reader.errorString());
        stored << image.size();
    } while (reader.jumpToNextImage());
    EXPECT_EQ(stored, expected);
}

TEST(Assets, SamplesAreSmallCompletePdfFiles) {
    const QDir samples(built("Samples"));
    const QFileInfoList files = samples.entryInfoList({"*.pdf"}, QDir::Files);
    EXPECT_GE(files.size(), 3);
    EXPECT_LE(files.size(), 5);
    qint64 total = 0;
    for (const QFileInfo& info : files) {
        const QByteArray bytes = readAll(info.filePath());
        EXPECT_TRUE(bytes.startsWith("%PDF-")) << qPrintable(info.fileName());
        // Trimming allows for a final line break after the end marker.
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << qPrintable(info.fileName());
        total += bytes.size();
    }
    EXPECT_LT(total, 200 * 1024);
}
