// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowAccessibility.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

WindowAccessibility::WindowAccessibility(const Controls& controls, QWidget* window)
    : QObject(window) {
    controls.fileList->setAccessibleName(fileListName());
    controls.fileList->setAccessibleDescription(controls.fileList->toolTip());
    // The folder box takes the caption of its option button as its accessible name.
    controls.outputFolderEdit->setAccessibleName(controls.saveToFolder->text());
    controls.chooseFolder->setAccessibleDescription(chooseFolderDescription());

    // Chains neighbouring pairs: for A, B, C it sets A→B then B→C. A list with fewer than two
    // controls changes nothing.
    for (qsizetype i = 1; i < controls.tabOrder.size(); ++i) {
        QWidget::setTabOrder(controls.tabOrder[i - 1], controls.tabOrder[i]);
    }
    for (QWidget* control : controls.tabOrder) {
        // Only push buttons get the filter, which is what lets eventFilter cast the watched object
        // to a button.
        if (qobject_cast<QPushButton*>(control)) {
            control->installEventFilter(this);
        }
    }
}

bool WindowAccessibility::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Masking out the keypad modifier lets the keypad's Enter count. Enter with Shift, Ctrl or
        // Alt is passed on untouched.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Held down, Enter clicks once, not once per repeat.
            if (!key->isAutoRepeat()) {
                static_cast<QAbstractButton*>(watched)->click();
            }
            // Auto-repeats are consumed too, so a held Enter neither clicks again nor reaches the
            // button.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
