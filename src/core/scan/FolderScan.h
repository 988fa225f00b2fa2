// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class FileSystem;
class Reporter;
class ReportingProcedure;

// A folder or file that a scan had to leave out although it would have taken it.
struct SkippedEntry {
    enum class Kind { Folder, File };
    Kind kind = Kind::File;
    QString path;    // as the listing decoded it (see FileTests.h for names that are no text)
    QString reason;  // "Permission denied", "not a regular file", ...

    // "cannot read folder /a/b: Permission denied", "skipped file /a/c.pdf: not a regular file"
    QString message() const;
};

// What a folder scan needs from its surroundings.
struct ScanContext {
    FileSystem& fs;
    Reporter& reporter;                          // for the scan's own error reports
    std::function<void(const QString&)> addRow;  // appends one row to the file list
    std::function<void()> yield;                 // lets pending window events run; may be empty
    // Appends several rows in their order; may be empty. When set, a folder's rows are handed
    // over together, once the folder's files are examined, instead of one by one to addRow.
    std::function<void(const QStringList&)> addRows = {};
    // Told about every folder and file that the scan had to leave out although it would
    // have taken it, with its path and the reason (see SkippedEntry). May be empty: the window's
    // scans leave such entries out without a word. Names beginning with "~", hidden files and
    // hidden system folders are left out by rule and are not told.
    std::function<void(const SkippedEntry&)> skipped = {};
};

// Appends to `folders` (paths ending with the separator) every sub-folder of its entries
// that the scan may enter, level by level: first all children of the given folders, then
// all grandchildren, and so on when `recurse` is true. Hidden-and-system folders (attribute
// word 22 or 1046) are left out unless they are a root; a folder whose sub-folders cannot
// be listed (failure 70 or 76) is removed from `folders` without a message. Every physical
// folder is entered once, so links that lead back up the tree do not loop.
void collectSubFolders(QStringList& folders, bool recurse, const ScanContext& context);

// Appends to the file list every file of `folder` (without trailing separator, or a root)
// and of all folders below it whose name matches `pattern`, folder by folder in the order
// of collectSubFolders. Names beginning with "~" and files that are exactly hidden +
// archive (34) are left out. Failures are reported by `caller`, with its location and the
// numbers of FolderTreeStep.
void addFolderTreeFiles(const QString& folder, const QString& pattern, const ScanContext& context,
                        ReportingProcedure& caller);
