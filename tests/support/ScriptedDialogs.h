// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/shared/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// Records every question the program asks and answers it from a script, so that no test
// ever waits on a modal dialog. Unscripted questions get a harmless answer: OK, No, an
// empty input or a cancelled file or folder dialog.
class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        QString text;
        QString title;
        MessageButtons buttons;
        MessageIcon icon;
        bool defaultYes;
    };
    struct Input {
        QString prompt;
        QString title;
        QString preset;
    };
    struct Browse {
        QString title;
        QString startFolder;
    };

    std::vector<Message> messages;
    std::vector<Input> inputs;
    std::vector<Browse> browses;
    std::vector<QString> fileDialogs;  // titles

    std::deque<MessageResult> messageAnswers;
    std::deque<QString> inputAnswers;
    std::deque<QString> folderAnswers;
    // Each entry answers one file dialog: the chosen paths, or a function (which may raise).
    std::deque<std::function<QStringList()>> fileAnswers;
    // Runs whenever a message box is shown (for example to act in the middle of a run).
    std::function<void(const Message&)> onMessage;

    MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon,
                             bool defaultYes = true) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title,
                     const QString& preset) override;
    QStringList openFiles(QWidget* parent, const QString& title, const QString& filter) override;
    QString browseForFolder(QWidget* parent, const QString& title,
                            const QString& startFolder) override;

    QStringList messageTexts() const;
    QString lastFilter;
};

class RecordingDesktop : public DesktopServices {
public:
    QStringList urls;
    QStringList folders;
    void openUrl(const QString& url) override { urls << url; }
    void openFolder(const QString& path) override { folders << path; }
};
