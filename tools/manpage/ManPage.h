// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace manpage {

// What a manual page is made of: the program's --help text (as QCommandLineParser prints
// it) and the few facts that text does not hold.
struct Source {
    QString name;         // the command, "tessarine-studio"
    QString summary;      // one line for NAME, without a full stop
    QString version;      // shown in the page footer
    QString helpText;     // the output of `name --help`
    QStringList seeAlso;  // other pages, "pdf2djvu(1)"
};

// The page in roff (man macros), section 1. The usage line becomes SYNOPSIS, the
// paragraphs before "Options:" DESCRIPTION (a paragraph that starts with "Exit status:"
// becomes EXIT STATUS, one whose first line is "Examples:" EXAMPLES, where lines indented
// by two spaces are commands shown as they are and other lines text), each option an entry of
// OPTIONS with its wrapped description joined again, and "Arguments:" ARGUMENTS.
QString format(const Source& source);

// Text made safe for roff: backslashes doubled as \e, a dash that starts a word written
// as a minus sign (\-), a line that starts with '.' or '\'' guarded with \&.
QString escape(const QString& text);

}  // namespace manpage
