// SPDX-License-Identifier: GPL-3.0-or-later
#include "manpage/ManPage.h"

#include <QDateTime>
#include <QRegularExpression>

namespace manpage {

namespace {

// An option or argument of a help list: the name column as printed, and its description with
// wrapped lines joined by single spaces.
struct Entry {
    QString names;  // "-h, --help" or "--jobs <n>"
    QString text;
};

// The list of an "Options:" or "Arguments:" block: an entry starts on a line indented by
// two spaces, its text follows after a gap of two or more spaces; further lines indented
// deeper continue the text of the entry above.
QList<Entry> entries(const QStringList& lines) {
    // Two spaces, then the name column up to the first gap of two or more spaces, then the text; "
    // -j, --jobs <n>  Run n at once" gives names "-j, --jobs <n>" and text "Run n at once", and a
    // line with no such gap gives an empty text.
    static const QRegularExpression start(QStringLiteral(R"(^  (\S.*?)(?:\s{2,}(.*))?$)"));
    QList<Entry> result;
    for (const QString& line : lines) {
        // This check comes before the pattern, which needs a non-space third character and so
        // never matches these lines; a deeper line before any entry is dropped.
        if (line.startsWith(QStringLiteral("   ")) && !result.isEmpty()) {
            result.last().text += u' ' + line.trimmed();
            continue;
        }
        const QRegularExpressionMatch match = start.match(line);
        if (match.hasMatch()) {
            result.append({match.captured(1).trimmed(), match.captured(2).trimmed()});
        }
    }
    return result;
}

// An option's name, every dash a minus sign ("--help-all" is typed as it is shown).
QString optionName(QString name) {
    // Unlike escape, this turns every dash into \-, even one inside a word.
    return name.replace(u'-', QStringLiteral("\\-"));
}

// "-h, --help" → bold names; "--jobs <n>" → bold name, italic value.
QString entryHead(const QString& names) {
    QStringList parts;
    // For "-j, --jobs <n>": "-j" has no space and becomes \fB\-j\fR; "--jobs <n>" splits at its
    // space into \fB\-\-jobs\fR and \fI<n>\fR.
    for (const QString& name : names.split(QStringLiteral(", "))) {
        const int space = name.indexOf(u' ');
        if (space < 0) {
            parts << QStringLiteral("\\fB%1\\fR").arg(optionName(name));
        } else {
            parts << QStringLiteral("\\fB%1\\fR \\fI%2\\fR")
                         .arg(optionName(name.left(space)), escape(name.mid(space + 1)));
        }
    }
    return parts.join(QStringLiteral(", "));
}

// "Convert PDF documents" → "convert PDF documents", as NAME lines are written.
QString lowerFirst(QString text) {
    // The first letter is lowered only when the second is lower case, so a summary starting with
    // an acronym such as "PDF tools" keeps its capitals; a one-character text is left alone.
    if (text.size() > 1 && text[1].isLower()) {
        text[0] = text[0].toLower();
    }
    return text;
}

// Wraps a macro argument in double quotes so that one containing spaces stays a single argument.
QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// A command line of an example, typed as it is shown: every dash a minus sign.
QString commandText(const QString& text) {
    // escape already marks dashes that start a word; the pattern then turns each remaining dash
    // not preceded by a backslash into \-, so "a-b --x" becomes "a\-b \-\-x" and no dash is marked
    // twice.
    return escape(text).replace(QRegularExpression(QStringLiteral(R"((?<!\\)-)")),
                                QStringLiteral("\\-"));
}

// The lines after "Examples:": text lines make a paragraph, lines indented by two spaces
// a command shown as it is (indented, not filled).
QStringList examplesSection(const QStringList& lines) {
    QStringList out;
    QString text;
    QStringList command;
    // Each lambda flushes its own pending paragraph or command block, and a line of the other kind
    // calls the matching flush first, so text and commands keep their order.
    auto endText = [&] {
        if (!text.isEmpty()) {
            out << QStringLiteral(".PP") << escape(text);
            text.clear();
        }
    };
    auto endCommand = [&] {
        if (!command.isEmpty()) {
            // Each block is indented by 4 and unfilled, so command lines stay one per output line
            // as typed.
            out << QStringLiteral(".PP") << QStringLiteral(".RS 4") << QStringLiteral(".nf")
                << command << QStringLiteral(".fi") << QStringLiteral(".RE");
            command.clear();
        }
    };
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("  "))) {
            endText();
            command << commandText(line.mid(2));
        } else if (!line.trimmed().isEmpty()) {
            endCommand();
            // Consecutive text lines are joined with single spaces into one paragraph; blank lines
            // neither flush nor add.
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
        }
    }
    endText();
    endCommand();
    if (!out.isEmpty()) {
        // Every flush starts with .PP, so only the first is removed; callers put these lines right
        // after .SH or after a .PP of their own.
        out.removeFirst();  // the section starts a paragraph of its own
    }
    return out;
}

// A paragraph of a section; the first one needs no paragraph break after the heading.
void addParagraph(QStringList& out, const Paragraph& paragraph, bool first) {
    // Tagged paragraphs start with .TP, which begins a paragraph itself, so they never get .PP.
    if (!first && paragraph.kind != Paragraph::Kind::Tagged) {
        out << QStringLiteral(".PP");
    }
    switch (paragraph.kind) {
        case Paragraph::Kind::Text:
            out << escape(paragraph.text);
            break;
        case Paragraph::Kind::Tagged:
            out << QStringLiteral(".TP") << QStringLiteral("\\fB%1\\fR").arg(escape(paragraph.tag))
                << escape(paragraph.text);
            break;
        case Paragraph::Kind::Example:
            out << QStringLiteral(".RS 4") << QStringLiteral(".nf");
            for (const QString& line : paragraph.text.split(u'\n')) {
                out << escape(line);
            }
            out << QStringLiteral(".fi") << QStringLiteral(".RE");
            break;
    }
}

}  // namespace

QString changelogDate(const QString& changelog) {
    // A trailer line starts with " -- ", and the date follows the closing '>' of the address after
    // two spaces; with MultilineOption ^ matches at each line, and match returns the first trailer
    // in the text.
    static const QRegularExpression trailer(QStringLiteral(R"(^ -- .*>  (\S.*)$)"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = trailer.match(changelog);
    if (!match.hasMatch()) {
        return QString();
    }
    const QDateTime when = QDateTime::fromString(match.captured(1).trimmed(), Qt::RFC2822Date);
    // The time is converted to UTC before the day is taken, so the trailer's offset can move the
    // date by one day; a date that RFC 2822 parsing rejects gives an empty string, like a missing
    // trailer.
    return when.isValid() ? when.toUTC().date().toString(Qt::ISODate) : QString();
}

QString escape(const QString& text) {
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar before = i == 0 ? QChar(u' ') : text[i - 1];
        // A dash after whitespace, another dash, a double or single quote, an opening bracket or
        // '=' starts a word and becomes \-: "--out=-x" gives "\-\-out=\-x", while the dash in
        // "x-y" stays a hyphen; at the start of the text the previous character counts as a space.
        if (c == u'\\') {
            result += QStringLiteral("\\e");
        } else if (c == u'-' &&
                   (before.isSpace() || before == u'-' || before == u'"' || before == u'(' ||
                    before == u'[' || before == u'\'' || before == u'=')) {
            result += QStringLiteral("\\-");
        } else {
            result += c;
        }
    }
    // Only the start of the whole result is checked; a leading '.' or '\'' would otherwise make
    // roff read the line as a request.
    if (result.startsWith(u'.') || result.startsWith(u'\'')) {
        result.prepend(QStringLiteral("\\&"));
    }
    return result;
}

QString format(const Source& source) {
    const QStringList lines = source.helpText.split(u'\n');
    QString usage;
    QStringList paragraphs;
    QString exitStatus;
    QStringList exampleLines;
    QStringList optionLines;
    QStringList argumentLines;
    // Points at the list that indented lines go into, or is null while description paragraphs are
    // collected.
    QStringList* block = nullptr;
    QString paragraph;
    QStringList paragraphLines;  // as they are, for examples
    auto endParagraph = [&] {
        // An "Examples:" paragraph is recognised by its first raw line and one starting "Exit
        // status:" (12 characters, cut off) by its joined text; each is stored apart instead of
        // joining DESCRIPTION.
        if (!paragraphLines.isEmpty() && paragraphLines.first() == QStringLiteral("Examples:")) {
            exampleLines = paragraphLines.mid(1);
        } else if (paragraph.startsWith(QStringLiteral("Exit status:"))) {
            exitStatus = paragraph.mid(12).trimmed();
        } else if (!paragraph.isEmpty()) {
            paragraphs << paragraph;
        }
        paragraph.clear();
        paragraphLines.clear();
    };
    for (const QString& line : lines) {
        const bool listHeading =
            line == QStringLiteral("Options:") || line == QStringLiteral("Arguments:");
        // A list heading keeps the list open, and blank or indented lines belong to it; any other
        // unindented line ends it and is then handled below.
        if (block && !listHeading && !line.isEmpty() && !line.startsWith(u' ')) {
            block = nullptr;  // text after the lists: more of the description
        }
        // Searching from index 7, just past "Usage: ", finds the space after the program path:
        // "Usage: /usr/bin/x [options] PATH..." gives "[options] PATH...", and a line with no
        // further space gives an empty usage.
        if (line.startsWith(QStringLiteral("Usage: "))) {
            // "Usage: path/to/program [options] PATH..." without the program's path.
            const int space = line.indexOf(u' ', 7);
            usage = space < 0 ? QString() : line.mid(space + 1).trimmed();
        } else if (line == QStringLiteral("Options:")) {
            // Flushes the pending description paragraph so its lines are not joined to the list.
            endParagraph();
            block = &optionLines;
        } else if (line == QStringLiteral("Arguments:")) {
            block = &argumentLines;
        } else if (block) {
            *block << line;
        } else if (line.trimmed().isEmpty()) {
            endParagraph();
        } else {
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
            paragraphLines << line;
        }
    }
    endParagraph();

    QStringList out;
    // The header holds the name in capitals, section 1, then the quoted date and the quoted footer
    // text with the version.
    out << QStringLiteral(".TH %1 1 %2 %3 \"User Commands\"")
               .arg(escape(source.name.toUpper()), quoted(escape(source.date)),
                    quoted(escape(QStringLiteral("Tessarine Studio ") + source.version)));
    out << QStringLiteral(".SH NAME")
        << QStringLiteral("%1 \\- %2").arg(escape(source.name), escape(lowerFirst(source.summary)));
    out << QStringLiteral(".SH SYNOPSIS");
    // The given synopses win; only when there are none does the usage line from the help text
    // serve as the one form.
    const QStringList synopses = source.synopses.isEmpty() ? QStringList{usage} : source.synopses;
    for (int i = 0; i < synopses.size(); ++i) {
        if (i > 0) {
            out << QStringLiteral(".br");
        }
        // Each form starts with the command in bold and its arguments on the next line; .br keeps
        // successive forms on lines of their own.
        out << QStringLiteral(".B %1").arg(escape(source.name));
        if (!synopses[i].isEmpty()) {
            out << escape(synopses[i]);
        }
    }
    out << QStringLiteral(".SH DESCRIPTION");
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) {
            out << QStringLiteral(".PP");
        }
        out << escape(paragraphs[i]);
    }
    const QList<Entry> options = entries(optionLines);
    if (!options.isEmpty()) {
        out << QStringLiteral(".SH OPTIONS");
        for (const Entry& entry : options) {
            out << QStringLiteral(".TP") << entryHead(entry.names) << escape(entry.text);
        }
    }
    const QList<Entry> arguments = entries(argumentLines);
    if (!arguments.isEmpty()) {
        out << QStringLiteral(".SH ARGUMENTS");
        for (const Entry& entry : arguments) {
            // Argument names are set in italics and do not pass through entryHead, so their dashes
            // follow escape's rule.
            out << QStringLiteral(".TP") << QStringLiteral("\\fI%1\\fR").arg(escape(entry.names))
                << escape(entry.text);
        }
    }
    if (!exitStatus.isEmpty()) {
        out << QStringLiteral(".SH \"EXIT STATUS\"") << escape(exitStatus);
    }
    // The examples of the help text join the EXAMPLES section of the page's own sections,
    // or make one of their own.
    QStringList examples = examplesSection(exampleLines);
    for (const Section& section : source.sections) {
        // Help examples not yet placed go just before REPORTING BUGS; clearing them afterwards
        // keeps them from appearing a second time.
        if (section.title == QStringLiteral("REPORTING BUGS") && !examples.isEmpty()) {
            out << QStringLiteral(".SH EXAMPLES") << examples;  // in the usual order
            examples.clear();
        }
        const QString title = escape(section.title);
        // A title with a space, such as "REPORTING BUGS", is quoted so .SH takes it as one
        // argument.
        out << QStringLiteral(".SH %1").arg(title.contains(u' ') ? quoted(title) : title);
        for (int i = 0; i < section.paragraphs.size(); ++i) {
            addParagraph(out, section.paragraphs[i], i == 0);
        }
        if (section.title == QStringLiteral("EXAMPLES") && !examples.isEmpty()) {
            // Appended after the section's own paragraphs, with a .PP because examplesSection
            // dropped its leading break.
            out << QStringLiteral(".PP") << examples;
            examples.clear();
        }
    }
    // Examples still unplaced, when neither EXAMPLES nor REPORTING BUGS came, form a section after
    // all the given ones.
    if (!examples.isEmpty()) {
        out << QStringLiteral(".SH EXAMPLES") << examples;
    }
    if (!source.seeAlso.isEmpty()) {
        QStringList pages;
        for (const QString& page : source.seeAlso) {
            const int paren = page.indexOf(u'(');
            // "pdf2djvu(1)" becomes \fBpdf2djvu\fR(1): the name bold, the part from the
            // parenthesis on left as it is; a page with no parenthesis is bold throughout.
            pages << (paren < 0 ? QStringLiteral("\\fB%1\\fR").arg(escape(page))
                                : QStringLiteral("\\fB%1\\fR%2")
                                      .arg(escape(page.left(paren)), page.mid(paren)));
        }
        out << QStringLiteral(".SH \"SEE ALSO\"") << pages.join(QStringLiteral(", "));
    }
    return out.join(u'\n') + u'\n';
}

}  // namespace manpage
