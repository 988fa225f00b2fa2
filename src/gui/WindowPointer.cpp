// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowPointer.h"

#include "core/report/ErrorReport.h"
#include "gui/WindowUnits.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace {

// A cursor file: the image through Qt's reader, the hot spot from the file's directory.
QCursor loadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        raiseError(ErrorNumber::FileNotFound);
    }
    const QByteArray data = file.readAll();
    const bool isCursor = data.size() >= 22 && data[2] == 2 && data[3] == 0;
    QPixmap image;
    if (isCursor) {
        // Named, a cursor is read by Qt's ICO reader alone; Qt would otherwise load every
        // image plugin installed to find out (a good part of the window's start).
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "cur");
        reader.setAutoDetectImageFormat(false);
        image = QPixmap::fromImage(reader.read());
    } else {
        image.loadFromData(data);
    }
    if (image.isNull()) {
        raiseError(ErrorNumber::InvalidPicture);
    }
    int hotX = -1;
    int hotY = -1;
    if (isCursor) {
        hotX = static_cast<uchar>(data[10]) | (static_cast<uchar>(data[11]) << 8);
        hotY = static_cast<uchar>(data[12]) | (static_cast<uchar>(data[13]) << 8);
    }
    return QCursor(image, hotX, hotY);
}

}  // namespace

WindowPointer::WindowPointer(QWidget* window, QWidget* textBox, QWidget* list)
    : QObject(window), window_(window), textBox_(textBox), list_(list) {}

void WindowPointer::set(Pointer value) {
    value_ = value;
    if (value == Pointer::Hourglass) {
        window_->setCursor(Qt::WaitCursor);
        textBox_->setCursor(Qt::WaitCursor);
        list_->setCursor(Qt::WaitCursor);
        return;
    }
    textBox_->setCursor(Qt::IBeamCursor);
    list_->unsetCursor();
    if (value == Pointer::Hand && hasCustom_) {
        window_->setCursor(custom_);
    } else {
        window_->unsetCursor();
    }
}

void WindowPointer::setUnlessHourglass(Pointer value) {
    if (!showsHourglass()) {
        set(value);
    }
}

void WindowPointer::watch(const QList<QWidget*>& parts) {
    for (QWidget* w : parts) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void WindowPointer::loadCustomPointer(const QString& path) {
    custom_ = loadCursorFile(path);
    hasCustom_ = true;
}

bool WindowPointer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && !showsHourglass()) {
        const bool overButton = qobject_cast<QPushButton*>(watched) != nullptr;
        // A move that a child passed up to its container is not a move over the container.
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (overButton || widget->childAt(at) == nullptr) {
            set(overButton ? Pointer::Hand : Pointer::Default);
        }
    }
    return QObject::eventFilter(watched, event);
}
