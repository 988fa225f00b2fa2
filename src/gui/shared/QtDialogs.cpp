// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shared/QtDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

MessageResult QtDialogs::messageBox(QWidget* parent, const QString& text, const QString& title,
                                    MessageButtons buttons, MessageIcon icon, bool defaultYes) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // Bare carriage returns are line breaks in the program's messages.
    QString shown = text;
    // "\r\n" is replaced first, so it gives one break rather than two: "a\r\nb" becomes "a\nb",
    // not "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Plain text: a file name such as "<b>.pdf" must not be read as a formatting tag.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (icon) {
        case MessageIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
        // Anything but the Yes button counts as No.
        return box.exec() == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageResult::Ok;
}

QString QtDialogs::inputBox(QWidget* parent, const QString& prompt, const QString& title,
                            const QString& preset) {
    QString shown = prompt;
    // Every "\r" becomes a line break, so the prompt's "\r\r" leaves a blank line.
    shown.replace(u'\r', u'\n');
    bool ok = false;
    QString answer = QInputDialog::getText(parent, title, shown, QLineEdit::Normal, preset, &ok);
    // Cancel and an accepted empty field both give the empty text, so callers cannot tell them
    // apart.
    return ok ? answer : QString();
}

QStringList QtDialogs::openFiles(QWidget* parent, const QString& title, const QString& filter) {
    // A fresh dialog every time, so nothing of an earlier showing is left in it.
    QFileDialog dialog(parent, title, QString(), filter);
    // Several files can be chosen at once, but only existing ones.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    QStringList paths = dialog.selectedFiles();
    for (QString& path : paths) {
        path = QDir::toNativeSeparators(path);
    }
    return paths;
}

QString QtDialogs::browseForFolder(QWidget* parent, const QString& title,
                                   const QString& startFolder) {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // A start folder that does not exist is ignored, and the dialog keeps its own default.
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir()) {
        QFileInfo start(startFolder);
        QString parentDir = start.absolutePath();
        if (start.isRoot() || parentDir == start.absoluteFilePath()) {
            dialog.setDirectory(start.absoluteFilePath());
        } else {
            // The dialog opens at the parent with the folder selected: "/home/u/docs" opens
            // "/home/u" with "docs" highlighted. A root has no parent, so it opens at the root
            // itself.
            dialog.setDirectory(parentDir);
            dialog.selectFile(start.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // cleanPath removes a trailing separator except on a root, as the interface requires.
    QString chosen = QDir::cleanPath(dialog.selectedFiles().front());
    return QDir::toNativeSeparators(chosen);
}

void QtDesktopServices::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void QtDesktopServices::openFolder(const QString& path) {
    // The folder path is made into a file address, so the desktop opens it in its file browser.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
