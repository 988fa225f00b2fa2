// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ResultLog.h"
#include "core/scan/FolderScan.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the scans of a command-line run left out (a FIFO, a folder that cannot be read, a
// name that is not valid UTF-8), for the error output, the summary and the report.
//
// A name that is not valid UTF-8 reaches the scan decoded, its bad bytes replaced; the
// bytes it has on disk are looked up again in its folder, so that the terminal shows them
// as `ls` does ($'bad\377.pdf') and the report as \xNN ("bad\\xff.pdf" in JSON). Several
// such names that decode alike are told apart in the order of their bytes.
class LeftOutEntries {
public:
    // Notes the entry and prints "program: left out file NAME: reason" (or "left out
    // folder NAME: reason") on the error output.
    void add(const SkippedEntry& entry);

    bool isEmpty() const { return entries_.isEmpty(); }
    int size() const { return static_cast<int>(entries_.size()); }

    // One line for each entry, as printed (without the program's name).
    QStringList messages() const;
    // One report record for each entry: status "left out", the path as far as it can be
    // told, and the reason.
    QList<ResultRecord> records() const;

private:
    struct Entry {
        SkippedEntry entry;
        QByteArray bytes;  // the path as it is on disk, as far as it could be found
    };
    QByteArray bytesOnDisk(const QString& path);
    static QString shownMessage(const Entry& noted);

    QList<Entry> entries_;
    QHash<QString, int> timesSeen_;  // decoded path -> entries with that text so far
};

// The paths whose decoded text is `path`, as bytes, in byte order: one for a path that is
// valid text, the matching entries of its folder for one that holds the replacement
// character; none when nothing matches.
QList<QByteArray> pathBytesDecodingTo(const QString& path);
