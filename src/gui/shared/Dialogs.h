// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning, Question, Information, Critical };
enum class MessageResult { Ok, Yes, No };

// Every modal question the program asks goes through this interface, so that tests can
// answer it and check what was asked.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box. `defaultYes` only matters for Yes/No boxes.
    virtual MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                                     MessageButtons buttons, MessageIcon icon,
                                     bool defaultYes = true) = 0;

    // An input box; the empty text on Cancel.
    virtual QString inputBox(QWidget* parent, const QString& prompt, const QString& title,
                             const QString& preset) = 0;

    // The multi-select file-open dialog: the full paths of the chosen files, with the
    // system's separators, in the dialog's order; none on Cancel. May raise failure 20476
    // when the names do not fit.
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QString& filter) = 0;

    // A modal folder chooser opened at `startFolder`; the chosen folder without a trailing
    // separator (except for a root), or the empty text on Cancel.
    virtual QString browseForFolder(QWidget* parent, const QString& title,
                                    const QString& startFolder) = 0;
};

// What the program asks of the desktop: open a web page or a folder in the file browser.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void openUrl(const QString& url) = 0;
    virtual void openFolder(const QString& path) = 0;
};
