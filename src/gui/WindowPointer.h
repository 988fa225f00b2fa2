// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/WindowUnits.h"

#include <QCursor>
#include <QList>
#include <QObject>

class QWidget;

// The window's mouse pointer: Pointer::Default (the arrow), Pointer::Hourglass (over the
// whole window, the folder box and the list included) or Pointer::Hand (the hand image,
// once one is loaded; the arrow before). While the pointer moves, the watched buttons show
// the hand and the watched background and frames the arrow; the hourglass stays until it
// is taken back. A QObject child of the window, which owns it.
class WindowPointer : public QObject {
    Q_OBJECT
public:
    // `textBox` shows the text cursor and `list` (the list's viewport) its own pointer,
    // except under the hourglass.
    WindowPointer(QWidget* window, QWidget* textBox, QWidget* list);

    Pointer value() const { return value_; }
    void set(Pointer value);
    // Sets the pointer unless the hourglass shows, which only set() takes back.
    void setUnlessHourglass(Pointer value);
    bool showsHourglass() const { return value_ == Pointer::Hourglass; }

    // Applies the hover rules to these parts of the window.
    void watch(const QList<QWidget*>& parts);
    // The hand image from a cursor file (or any picture); raises failure 53 when the file
    // cannot be read and 481 when it holds no picture.
    void loadCustomPointer(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QWidget* textBox_;
    QWidget* list_;
    Pointer value_ = Pointer::Default;
    QCursor custom_;
    bool hasCustom_ = false;
};
