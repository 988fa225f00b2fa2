// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedDialogs.h"

MessageResult ScriptedDialogs::messageBox(QWidget*, const QString& text, const QString& title,
                                          MessageButtons buttons, MessageIcon icon,
                                          bool defaultYes) {
    // The message is recorded before onMessage runs, so the hook sees it as messages.back().
    messages.push_back({text, title, buttons, icon, defaultYes});
    if (onMessage) {
        onMessage(messages.back());
    }
    // Scripted answers are used first-in, first-out; once they run out, a Yes/No question gets No
    // and every other button set gets Ok.
    if (!messageAnswers.empty()) {
        MessageResult answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
}

QString ScriptedDialogs::inputBox(QWidget*, const QString& prompt, const QString& title,
                                  const QString& preset) {
    // The prompt is recorded even when unscripted; an empty queue gives an empty text, as a
    // cancelled input would.
    inputs.push_back({prompt, title, preset});
    if (inputAnswers.empty()) {
        return {};
    }
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

QStringList ScriptedDialogs::openFiles(QWidget*, const QString& title, const QString& filter) {
    fileDialogs.push_back(title);
    // Only the latest filter is kept.
    lastFilter = filter;
    if (fileAnswers.empty()) {
        return {};
    }
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    // The answer function runs only now, so anything it raises comes out of this call, in the
    // middle of the program's handling.
    return answer();
}

QString ScriptedDialogs::browseForFolder(QWidget*, const QString& title,
                                         const QString& startFolder) {
    browses.push_back({title, startFolder});
    // An empty text stands for a cancelled folder dialog.
    if (folderAnswers.empty()) {
        return {};
    }
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

// The texts come in the order the boxes were shown.
QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const Message& m : messages) {
        texts << m.text;
    }
    return texts;
}
