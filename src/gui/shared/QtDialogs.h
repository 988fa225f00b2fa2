// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/shared/Dialogs.h"

// The Dialogs interface answered by Qt's modal dialogs. Each call returns only after the user
// closes its dialog.
class QtDialogs : public Dialogs {
public:
    MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon,
                             bool defaultYes = true) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title,
                     const QString& preset) override;
    QStringList openFiles(QWidget* parent, const QString& title, const QString& filter) override;
    QString browseForFolder(QWidget* parent, const QString& title,
                            const QString& startFolder) override;
};

// Both requests go to QDesktopServices; a folder path is first made into a file address.
class QtDesktopServices : public DesktopServices {
public:
    void openUrl(const QString& url) override;
    void openFolder(const QString& path) override;
};
