/*
 * Answers the program's dialogs without a user. A message box is counted, its line breaks turned
 * into LF, and it is printed as "title: text" to the stream given at construction. Every question,
 * input, file or folder request gets the answer of someone who declines.
 */
#include "app/ConsoleDialogs.h"

MessageResult ConsoleDialogs::messageBox(QWidget* /*parent*/, const QString& text,
                                         const QString& title, MessageButtons buttons,
                                         MessageIcon /*icon*/, bool /*defaultYes*/) {
    ++messages_;
    // The box's lines may be separated by CR (the window's convention); a terminal wants LF.
    QString shown = text;
    // CRLF pairs go first, so that each pair becomes one LF rather than two; lone CRs are turned
    // into LF afterwards.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QString heading = title.isEmpty() ? QString() : title + QStringLiteral(": ");
    // Trimming drops the leading and trailing whitespace of the text, so each message ends in
    // exactly one newline.
    std::fputs((heading + shown.trimmed() + u'\n').toLocal8Bit().constData(), out_);
    std::fflush(out_);
    // An Ok-only box answers Ok; any other set of buttons answers No, whatever defaultYes asks
    // for.
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No;
}

QString ConsoleDialogs::inputBox(QWidget*, const QString&, const QString&, const QString&) {
    return QString();
}

QString ConsoleDialogs::openFiles(QWidget*, const QString&, const QString&) {
    return QString();
}

QString ConsoleDialogs::browseForFolder(QWidget*, const QString&, const QString&) {
    return QString();
}
