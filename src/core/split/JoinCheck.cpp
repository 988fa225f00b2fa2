// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/split/JoinCheck.h"

#include "core/split/JoinTools.h"

#include <QSet>

namespace {

using Entries = QList<DirectoryEntry>;

// Keeps the Page entries when `pages` is true, and every other kind when false, in listing order.
// joinFault splits one listing into both halves this way.
Entries onlyPages(const Entries& entries, bool pages) {
    Entries chosen;
    for (const DirectoryEntry& entry : entries) {
        if ((entry.kind == DirectoryEntry::Kind::Page) == pages) {
            chosen.append(entry);
        }
    }
    return chosen;
}

// The pages the ranges hold in order, and the other files of the first range.
QString expectedEntries(const QStringList& directories, Entries* pages, Entries* files) {
    // Pages of every range are appended in range order, so the k-th expected page is the k-th page
    // of the whole conversion. Only the first range's other files are kept, because the join is
    // compared with that range.
    for (int k = 0; k < directories.size(); ++k) {
        Entries entries;
        if (!readDirectory(directories[k], &entries)) {
            // Ranges are counted from 1 in the message, so a failed first listing reports "range
            // 1".
            return QStringLiteral("the directory of range %1 could not be read").arg(k + 1);
        }
        *pages += onlyPages(entries, true);
        if (k == 0) {
            *files = onlyPages(entries, false);
        }
    }
    return QString();
}

QString pagesFault(const Entries& expected, const Entries& joined) {
    // Counts are compared first, so the loop below can index both lists at the same position.
    if (joined.size() != expected.size()) {
        return QStringLiteral("the joined document has %1 pages, the ranges %2")
            .arg(joined.size())
            .arg(expected.size());
    }
    QSet<QString> ids;
    for (int i = 0; i < joined.size(); ++i) {
        // Entry equality covers kind, id and title, so a page that is moved, renamed or retitled
        // is caught at its position.
        if (!(joined[i] == expected[i])) {
            return QStringLiteral("page %1 is %2 \"%3\", in its range %4 \"%5\"")
                .arg(i + 1)
                .arg(joined[i].id, joined[i].title, expected[i].id, expected[i].title);
        }
        // Duplicate ids are sought in the joined list itself, so this also catches an id that the
        // ranges repeat.
        if (ids.contains(joined[i].id)) {
            return QStringLiteral("the page id %1 is there twice").arg(joined[i].id);
        }
        ids.insert(joined[i].id);
    }
    return QString();
}

QString includesFault(const Entries& pages, const Entries& files, const QString& structure) {
    // The ids of shared annotation files, in listing order. When there is none the list is empty,
    // and then every page must include nothing.
    QStringList shared;
    for (const DirectoryEntry& file : files) {
        if (file.kind == DirectoryEntry::Kind::SharedAnnotation) {
            shared.append(file.id);
        }
    }
    const QHash<QString, QStringList> included = includedFiles(structure);
    for (const DirectoryEntry& page : pages) {
        if (!included.contains(page.id)) {
            return QStringLiteral("the structure shows no page %1").arg(page.id);
        }
        // The include list must equal `shared` exactly, in the same order. A page that includes
        // nothing while a shared annotation exists fails here.
        if (included.value(page.id) != shared) {
            return QStringLiteral("page %1 includes %2 rather than %3")
                .arg(page.id, included.value(page.id).join(u' '), shared.join(u' '));
        }
    }
    return QString();
}

QString targetsFault(const Entries& pages, const QString& text, const QString& where) {
    QSet<QString> ids;
    for (const DirectoryEntry& page : pages) {
        ids.insert(page.id);
    }
    for (const QString& target : internalTargets(text)) {
        bool number = false;
        const int page = target.toInt(&number);
        // A target passes when it is a page id or a page number from 1 to the page count. With 10
        // pages, "7" passes, while "0" and "11" fail unless some page has that id.
        if (!ids.contains(target) && !(number && page >= 1 && page <= pages.size())) {
            return QStringLiteral("%1 points at #%2, which is no page").arg(where, target);
        }
    }
    return QString();
}

}  // namespace

QString joinFault(const RangeFacts& ranges, const JoinedFacts& joined) {
    Entries expectedPages, expectedFiles, entries;
    if (QString fault = expectedEntries(ranges.directories, &expectedPages, &expectedFiles);
        !fault.isEmpty()) {
        return fault;
    }
    if (!readDirectory(joined.directory, &entries)) {
        return QStringLiteral("the directory of the joined document could not be read");
    }
    const Entries pages = onlyPages(entries, true);
    const Entries files = onlyPages(entries, false);
    // Checks run in a fixed order, and each later one runs only while no fault has been found, so
    // the first fault is the one returned.
    QString fault = pagesFault(expectedPages, pages);
    // The other files are compared as whole lists, in order and by kind, id and title.
    if (fault.isEmpty() && !(files == expectedFiles)) {
        fault = QStringLiteral("the joined document holds other files than its first range");
    }
    if (fault.isEmpty()) {
        fault = includesFault(pages, files, joined.structure);
    }
    // Outline and metadata are compared as printed text, character for character.
    if (fault.isEmpty() && joined.outline != ranges.outline) {
        fault = QStringLiteral("the outline differs from that of the first range");
    }
    if (fault.isEmpty() && joined.metadata != ranges.metadata) {
        fault = QStringLiteral("the metadata differ from those of the first range");
    }
    if (fault.isEmpty()) {
        fault = targetsFault(pages, joined.outline, QStringLiteral("the outline"));
    }
    if (fault.isEmpty()) {
        fault = targetsFault(pages, joined.annotations, QStringLiteral("a link"));
    }
    return fault;
}
