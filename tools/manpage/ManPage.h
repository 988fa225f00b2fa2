// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace manpage {

// One paragraph of a section that the help text does not hold.
struct Paragraph {
    enum class Kind {
        Text,     // running text
        Tagged,   // a tag (a file, a key) in bold with its text indented below
        Example,  // lines shown as they are typed, one per line
    } kind = Kind::Text;
    QString tag;   // for Tagged
    QString text;  // for Example, lines separated by '\n'
};

struct Section {
    QString title;  // "FILES"
    QList<Paragraph> paragraphs;
};

// What a manual page is made of: the program's --help text (as QCommandLineParser prints
// it) and the few facts that text does not hold.
struct Source {
    QString name;             // the command, "tessarine-studio"
    QString summary;          // one line for NAME, without a full stop
    QString version;          // shown in the page footer
    QString date;             // of this version, "2026-12-13"; shown in the page footer
    QString helpText;         // the output of `name --help`
    QStringList synopses;     // the forms of the command after its name; empty: the usage line
    QList<Section> sections;  // after EXIT STATUS, before SEE ALSO
    QStringList seeAlso;      // other pages, "pdf2djvu(1)"
};

// The date of the newest entry of a Debian changelog (its first trailer line,
// " -- Name <address>  Sun, 13 Dec 2026 12:00:00 +0000") as "2026-12-13"; empty when the
// text has no such line.
QString changelogDate(const QString& changelog);

// The page in roff (man macros), section 1. The synopses (or else the usage line) become
// SYNOPSIS, the paragraphs before "Options:" and after the lists of options and arguments
// (a line that is not indented ends a list) DESCRIPTION (a paragraph that starts with "Exit
// status:" becomes EXIT STATUS, one whose first line is "Examples:" EXAMPLES, where lines indented
// by two spaces are commands shown as they are and other lines text), each option an entry of
// OPTIONS with its wrapped description joined again, and "Arguments:" ARGUMENTS.
QString format(const Source& source);

// Text made safe for roff: backslashes doubled as \e, a dash that starts a word written
// as a minus sign (\-), a line that starts with '.' or '\'' guarded with \&.
QString escape(const QString& text);

}  // namespace manpage
