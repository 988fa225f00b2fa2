// SPDX-License-Identifier: GPL-3.0-or-later
#include "assetgen/IconTheme.h"

#include "gui/AppIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

// The parent folders are created first. QSaveFile writes to a temporary file and replaces the
// target only on commit, so a failed write leaves any earlier file as it was.
bool save(const QString& path, const QByteArray& bytes, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).path())) {
        *error = QStringLiteral("Cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The image is PNG-encoded into memory and the bytes are returned.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The detailed drawing on a 256-unit canvas, as vector paths and gradients.
QByteArray svg(const QString& name) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // The size and the view box are both 256, so one drawing unit of paintApplicationIcon is one
    // unit of the view box.
    generator.setSize(QSize(256, 256));
    generator.setViewBox(QRect(0, 0, 256, 256));
    generator.setTitle(name);
    generator.setDescription(QStringLiteral("Tessarine Studio"));
    QPainter painter(&generator);
    paintApplicationIcon(painter, 256);
    painter.end();
    // The generator gives the size in millimetres; icon themes measure in pixels.
    const QString text = QString::fromUtf8(bytes).replace(
        QRegularExpression(QStringLiteral(R"(<svg width="[^"]*" height="[^"]*")")),
        QStringLiteral(R"(<svg width="256" height="256")"));
    return text.toUtf8();
}

}  // namespace

QList<int> iconThemeSizes() {
    return {16, 24, 32, 48, 64, 128, 256};
}

bool writeIconTheme(const QString& themeFolder, const QString& name, QString* error) {
    const QDir theme(themeFolder);
    for (int size : iconThemeSizes()) {
        // "%1" appears twice and is filled both times with the size, so size 48 and name "x" give
        // "48x48/apps/x.png".
        const QString path =
            theme.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(name));
        // The loop stops at the first failure, and the images written before it stay on disk.
        if (!save(path, png(drawApplicationIconImage(size)), error)) {
            return false;
        }
    }
    // The scalable SVG is written last, and only after every PNG has been saved.
    return save(theme.filePath(QStringLiteral("scalable/apps/%1.svg").arg(name)), svg(name), error);
}
