// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/split/JoinTools.h"

#include <QRegularExpression>

QString bundlerProgram() {
    return QStringLiteral("djvm");
}

QString editorProgram() {
    return QStringLiteral("djvused");
}

QString structureProgram() {
    return QStringLiteral("djvudump");
}

// Output comes after "-c", then the inputs in order: ("out.djvu", {"a.djvu", "b.djvu"}) gives -c
// out.djvu a.djvu b.djvu.
QStringList bundleArguments(const QString& bundled, const QStringList& documents) {
    return QStringList{QStringLiteral("-c"), bundled} + documents;
}

QStringList appendArguments(const QString& document, const QString& inserted) {
    return {QStringLiteral("-i"), document, inserted};
}

QStringList editArguments(const QString& document, const QString& script) {
    // "-f" reads the commands from the script file and "-s" saves the result. The document comes
    // last.
    return {QStringLiteral("-f"), script, QStringLiteral("-s"), document};
}

QStringList readArguments(const QString& document, const QString& command) {
    return {QStringLiteral("-u"), QStringLiteral("-e"), command, document};
}

QStringList structureArguments(const QString& document) {
    return {document};
}

namespace {

// "   7 P     7647  p0007.djvu T=7", "     A      842  shared_anno.iff"
const QRegularExpression& directoryLine() {
    // Captures the optional page number, the kind letter, the id (no spaces) and an optional title
    // after " T=". For "   7 P     7647  p0007.djvu T=7", this gives kind P, id p0007.djvu and
    // title "7". An id containing a space does not match.
    static const QRegularExpression line(
        QStringLiteral("^ *([0-9]+ )? *([PIAT]) +[0-9]+  (\\S+)(?: T=(.*))?$"));
    return line;
}

// I, the only other letter the pattern allows, maps to Included.
DirectoryEntry::Kind entryKind(QChar letter) {
    switch (letter.unicode()) {
        case 'P':
            return DirectoryEntry::Kind::Page;
        case 'A':
            return DirectoryEntry::Kind::SharedAnnotation;
        case 'T':
            return DirectoryEntry::Kind::Thumbnails;
        default:
            return DirectoryEntry::Kind::Included;
    }
}

}  // namespace

bool readDirectory(const QString& listing, QList<DirectoryEntry>* entries) {
    // The list is cleared first, so after a false result it holds only the entries before the bad
    // line.
    entries->clear();
    // Blank lines are skipped, so an empty listing gives true with no entries.
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = directoryLine().match(line);
        if (!match.hasMatch()) {
            return false;
        }
        DirectoryEntry entry;
        entry.kind = entryKind(match.captured(2).at(0));
        entry.id = match.captured(3);
        // The capture's start tells "T=" with an empty title apart from no title at all. An empty
        // title therefore stays empty instead of becoming the id.
        const bool titled = match.capturedStart(4) >= 0;
        if (titled && entry.kind != DirectoryEntry::Kind::Page) {
            return false;
        }
        entry.title = titled ? match.captured(4) : entry.id;
        entries->append(entry);
    }
    return true;
}

QHash<QString, QStringList> includedFiles(const QString& structure) {
    static const QRegularExpression page(QStringLiteral("^\\s*FORM:DJVU \\[\\d+\\] \\{([^}]*)\\}"));
    static const QRegularExpression include(
        QStringLiteral("^\\s*INCL \\[\\d+\\].*--> \\{([^}]*)\\}"));
    QHash<QString, QStringList> files;
    QString current;
    // Each FORM:DJVU line opens a page keyed by the id in its braces, and the INCL lines after it
    // belong to that page. Any other FORM: line closes the page, so its INCL lines fall under the
    // empty key.
    for (const QString& line : structure.split(u'\n', Qt::SkipEmptyParts)) {
        if (const QRegularExpressionMatch m = page.match(line); m.hasMatch()) {
            current = m.captured(1);
            files.insert(current, {});
        } else if (const QRegularExpressionMatch i = include.match(line); i.hasMatch()) {
            // operator[] creates the entry when needed, including the empty key for INCL lines
            // outside any page.
            files[current].append(i.captured(1));
        } else if (line.trimmed().startsWith(QLatin1String("FORM:"))) {
            current.clear();
        }
    }
    // Drops the includes gathered outside any page, so only real page ids remain.
    files.remove(QString());
    return files;
}

QStringList internalTargets(const QString& annotations) {
    // A link's target is the first string after "maparea"; an outline entry's the second
    // string of its entry, also quoted. Both are the only quoted strings that start with '#'
    // right after an opening quote that follows '(' + a keyword or a title; text of titles
    // and comments is quoted too, so only strings that follow "(maparea " or stand alone on
    // an outline line are taken.
    static const QRegularExpression target(
        QStringLiteral("(?:\\(maparea |^\\s*)\"#((?:[^\"\\\\]|\\\\.)*)\""),
        QRegularExpression::MultilineOption);
    QStringList targets;
    auto it = target.globalMatch(annotations);
    while (it.hasNext()) {
        // The capture is the text between '#' and the closing quote. Backslash escapes are kept as
        // written, not decoded.
        targets.append(it.next().captured(1));
    }
    return targets;
}

QString toolMessage(const QString& output) {
    static const QRegularExpression message(QStringLiteral("^\\*\\*\\* \\[[^\\]]*\\] (.+)$"),
                                            QRegularExpression::MultilineOption);
    // MultilineOption lets '^' match at any line start, so the first such line anywhere in the
    // output is found.
    if (const QRegularExpressionMatch m = message.match(output); m.hasMatch()) {
        return m.captured(1).trimmed();
    }
    // Trimming drops trailing blank lines before the last one is taken. Output of only whitespace
    // gives an empty message.
    const QStringList lines = output.trimmed().split(u'\n');
    return lines.constLast().trimmed();
}

QByteArray editorString(const QString& text) {
    QByteArray quoted = "\"";
    // Works on the UTF-8 bytes, so bytes of 0x80 and above pass through unchanged.
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // A control byte becomes a backslash and three octal digits, e.g. a line break (0x0a)
            // becomes \012 and 0x7f becomes \177.
            quoted += '\\' + QByteArray::number(byte, 8).rightJustified(3, '0');
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

QByteArray pageTitleScript(const QList<DirectoryEntry>& pages, int firstNumber) {
    QByteArray script;
    int number = firstNumber;
    for (const DirectoryEntry& page : pages) {
        // A page whose title is its id gets no command, but `number` still advances. With
        // firstNumber 5, an untitled first page and a second page titled "Intro", the script is:
        // select 6; set-page-title "Intro".
        if (page.title != page.id) {
            script += "select " + QByteArray::number(number) + "; set-page-title " +
                      editorString(page.title) + '\n';
        }
        ++number;
    }
    return script;
}
