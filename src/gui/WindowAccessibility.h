// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;
class QEvent;
class QWidget;

// What the window offers the keyboard and assistive tools beyond what Qt's controls offer
// on their own:
// - accessible names and descriptions for the controls whose caption does not say what
//   they are (the file list, the folder box, the "..." button);
// - the tab order of the window's controls;
// - Enter (or the keypad's Enter) on a focused push button clicks it as Space does; Qt
//   does that by itself only for buttons in dialogs.
// A QObject child of the window, which owns it.
class WindowAccessibility : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* fileList;              // named "PDF File(s)", described by its tool tip
        QWidget* outputFolderEdit;      // named after the option it belongs to
        QAbstractButton* saveToFolder;  // that option
        QAbstractButton* chooseFolder;  // the "..." button
        QList<QWidget*> tabOrder;       // every control, in the order Tab visits them
    };

    WindowAccessibility(const Controls& controls, QWidget* window);

    static QString fileListName() { return QStringLiteral("PDF File(s)"); }
    static QString chooseFolderDescription() { return QStringLiteral("Choose the output folder"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
