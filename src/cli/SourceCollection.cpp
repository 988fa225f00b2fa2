// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SourceCollection.h"

#include "cli/ConsoleReporter.h"
#include "cli/LeftOutEntries.h"
#include "core/paths/PathHelpers.h"
#include "core/paths/RelativePath.h"
#include "core/report/ErrorReport.h"
#include "core/scan/FolderScan.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace {

// A folder as the scan takes it: without trailing separators, except for a root.
QString scanFolder(QString path) {
    // Only separators are chopped and a one-character path is kept, so "/" stays the root while
    // "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.endsWith(pathSeparator())) {
        path.chop(1);
    }
    return path;
}

// The files found below `folder`, in scan order.
QList<BatchFile> inScanOrder(const QString& folder, const QStringList& found) {
    QList<BatchFile> files;
    files.reserve(found.size());
    for (const QString& row : found) {
        files.append({row, relativePathUnder(folder, row), QString()});
    }
    // A stable sort, so rows whose relative paths compare equal keep the order the scan reported
    // them in.
    std::stable_sort(files.begin(), files.end(), [](const BatchFile& a, const BatchFile& b) {
        return comesFirstInScan(a.relativePath, b.relativePath);
    });
    return files;
}

}  // namespace

QList<BatchFile> collectSources(const QStringList& paths, const QString& extension,
                                ConsoleReporter& reporter, LeftOutEntries* leftOut) {
    QList<BatchFile> sources;
    FileSystem& fs = FileSystem::native();
    QStringList found;
    ScanContext context{fs, reporter, [&found](const QString& row) { found << row; }, {}};
    LeftOutEntries ownLeftOut;
    // Without a caller's list the entries go to ownLeftOut, which lives until the function
    // returns, so the callback always has a target.
    context.skipped = [leftOut = leftOut ? leftOut : &ownLeftOut](const SkippedEntry& entry) {
        leftOut->add(entry);
    };
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString& path : paths) {
        // Anything that is not a folder, a path that does not exist included, is passed on as a
        // file whose relative path is its own name below its own folder.
        if (!fs.isFolder(path)) {
            sources.append({path, relativePathUnder(folderFromPath(path), path), QString()});
            continue;
        }
        const QString folder = scanFolder(path);
        reporter.setSubject(path);
        ReportingProcedure proc(reporter, QString());
        // found is filled by the context's callback for every folder, so it is emptied first: each
        // folder is sorted on its own, and folders stay in command-line order.
        found.clear();
        addFolderTreeFiles(folder, pattern, context, proc);
        sources += inScanOrder(folder, found);
    }
    return sources;
}
