#pragma once

#include "platform/Dialogs.h"

#include <cstdio>

// The dialogs of the command line: a message is printed to the error output instead of
// being shown, and every question gets the answer of a user who declines (No, an empty
// input, a cancelled file or folder dialog), since nobody is there to answer it.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(std::FILE* out = stderr) : out_(out) {}

    MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon,
                             bool defaultYes = true) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title,
                     const QString& preset) override;
    QString openFiles(QWidget* parent, const QString& title, const QString& filter) override;
    QString browseForFolder(QWidget* parent, const QString& title,
                            const QString& startFolder) override;

    int messageCount() const { return messages_; }

private:
    std::FILE* out_;
    int messages_ = 0;
};
