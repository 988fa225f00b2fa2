// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LeftOutEntries.h"

#include "cli/ConsoleMessages.h"
#include "cli/TerminalText.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace {

// Lists the raw, undecoded names of every entry in the folder, "." and ".." included; an empty
// folder text stands for the root, as cutting "/x" at its slash leaves nothing before it. When the
// folder cannot be opened, or off Unix, the list is empty.
QList<QByteArray> entryNames(const QByteArray& folder) {
    QList<QByteArray> names;
#ifdef Q_OS_UNIX
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
#else
    Q_UNUSED(folder);
#endif
    return names;
}

}  // namespace

// Works back from the last component: a path without a replacement character is encoded as it is;
// otherwise its last name is compared with the decoded raw entries of every byte form of its
// parent. A bad name with no slash before it yields no match.
QList<QByteArray> pathBytesDecodingTo(const QString& path) {
    if (!path.contains(QChar(QChar::ReplacementCharacter))) {
        return {QFile::encodeName(path)};
    }
    const qsizetype cut = path.lastIndexOf(u'/');
    if (cut < 0) {
        return {};
    }
    const QString name = path.mid(cut + 1);
    const QList<QByteArray> folders = pathBytesDecodingTo(path.left(cut));
    QList<QByteArray> matches;
    for (const QByteArray& folder : folders) {
        for (const QByteArray& entry : entryNames(folder)) {
            if (QFile::decodeName(entry) == name) {
                matches << folder + '/' + entry;
            }
        }
    }
    // Sorting gives a fixed order, so the same decoded path maps to its candidates in the same
    // order each time it is looked up.
    std::sort(matches.begin(), matches.end());
    return matches;
}

// The n-th entry noted with a decoded path takes the n-th candidate, wrapping around, so two files
// that both decode to the same text show different bytes; with no candidate the decoded text is
// used as UTF-8.
QByteArray LeftOutEntries::bytesOnDisk(const QString& path) {
    const int seen = timesSeen_[path]++;
    const QList<QByteArray> candidates = pathBytesDecodingTo(path);
    if (candidates.isEmpty()) {
        return path.toUtf8();
    }
    return candidates[seen % candidates.size()];
}

QString LeftOutEntries::shownMessage(const Entry& noted) {
    // The word of the summary and of the report ("left out"), for files and folders alike.
    const bool folder = noted.entry.kind == SkippedEntry::Kind::Folder;
    return QStringLiteral("left out %1 %2: %3")
        .arg(folder ? QStringLiteral("folder") : QStringLiteral("file"),
             shownNameBytes(noted.bytes), withoutControls(noted.entry.reason));
}

// The entry is printed at once, with the same text that messages() gives later for the summary.
void LeftOutEntries::add(const SkippedEntry& entry) {
    entries_.append({entry, bytesOnDisk(entry.path)});
    printMessage(shownMessage(entries_.constLast()));
}

QStringList LeftOutEntries::messages() const {
    QStringList lines;
    for (const Entry& noted : entries_) {
        lines << shownMessage(noted);
    }
    return lines;
}

// Only source, status and reason are filled; the source keeps the bytes on disk, with those that
// are not UTF-8 escaped.
QList<ResultRecord> LeftOutEntries::records() const {
    QList<ResultRecord> list;
    for (const Entry& noted : entries_) {
        ResultRecord record;
        record.source = textWithEscapedBytes(noted.bytes);
        record.status = ResultRecord::Status::LeftOut;
        record.reason = noted.entry.reason;
        list << record;
    }
    return list;
}
