// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scan/FolderScan.h"

#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "core/scan/FileTests.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QSet>

#include <unordered_set>

namespace {

constexpr int kHiddenSystemFolder =
    FileAttribute::Folder | FileAttribute::Hidden | FileAttribute::System;    // 22
constexpr int kHiddenSystemLink = kHiddenSystemFolder | FileAttribute::Link;  // 1046

// The folder as the user knows it: without the trailing separator, unless it is a root.
QString shownFolder(QString folder) {
    while (folder.size() > 1 && folder.endsWith(pathSeparator())) {
        folder.chop(1);
    }
    return folder;
}

// Why a folder that the scan found cannot be entered, when its name is to blame.
QString folderNameProblem(const QString& folder) {
    if (folder.size() >= kPathLimit || QFile::encodeName(folder).size() >= kPathLimit) {
        return QStringLiteral("the path is longer than the system allows");
    }
    if (folder.contains(QChar(QChar::ReplacementCharacter))) {
        return QStringLiteral("the folder name is not valid UTF-8; rename it");
    }
    return QString();
}

// One scan of a folder tree. It remembers every physical folder it has collected, so a
// folder reached a second time (through a link) is not collected again.
class SubFolderScan {
public:
    explicit SubFolderScan(const ScanContext& context) : context_(context) {}

    void remember(const QStringList& folders) {
        for (const QString& folder : folders) {
            enterOnce(folder);
        }
    }

    // One level: the children of `folders`, then (recursively) everything below them.
    void run(QStringList& folders, bool recurse);

private:
    void yield() const {
        if (context_.yield) {
            context_.yield();
        }
    }

    bool enterOnce(const QString& folder) {
        const std::optional<FolderIdentity> id = context_.fs.folderIdentity(folder);
        return !id || visited_.insert(*id).second;
    }

    int folderAttributes(const QString& folder) const {
        const int word = context_.fs.attributes(folder);
        if (word < 0) {
            raiseError(ErrorNumber::PathNotFound);
        }
        return word;
    }

    bool isSkippedFolder(const QString& folder, int word) const {
        return (word == kHiddenSystemFolder || word == kHiddenSystemLink) &&
               !context_.fs.isRoot(folder);
    }

    void firstPassEntry(ReportingProcedure& proc, const QString& folder, QStringList& found,
                        bool& listingHandled);
    void addChildFolders(const QString& folder, QStringList& found);
    void noteSkipped(const QString& folder, const QString& reason) const {
        if (context_.skipped) {
            context_.skipped({SkippedEntry::Kind::Folder, shownFolder(folder), reason});
        }
    }

    const ScanContext& context_;
    std::unordered_set<FolderIdentity, FolderIdentityHash> visited_;
    QSet<QString> passedFirstLook_;  // found folders whose own tests passed when they were listed
    QSet<QString> admitted_;         // found folders that passed the tests of a deeper level
};

// Removes the first entry equal to `folder`, keeping `index` on the entry that comes next.
void dropFirst(QStringList& folders, const QString& folder, int& index) {
    const qsizetype position = folders.indexOf(folder);
    if (position >= 0) {
        folders.removeAt(position);
        if (position <= index) {
            --index;
        }
    }
}

void SubFolderScan::run(QStringList& folders, bool recurse) {
    ReportingProcedure proc(context_.reporter, reportLocation(ReportSite::FolderScan));
    QStringList found;
    proc.step(FolderScanStep::ClearFoundFolders, [&] { found.clear(); });

    // Once the first folder's own tests are passed, a failure while examining a folder
    // drops that folder (70, 76) or skips it (anything else), without a report.
    bool listingHandled = false;
    for (int i = 0; i < folders.size(); ++i) {
        const QString folder = folders[i];
        try {
            firstPassEntry(proc, folder, found, listingHandled);
        } catch (const RuntimeError& error) {
            if (error.number == ErrorNumber::PermissionDenied ||
                error.number == ErrorNumber::PathNotFound) {
                dropFirst(folders, folder, i);
            }
            noteSkipped(folder, error.description);
        }
    }

    proc.step(FolderScanStep::ScanDeeperLevels, [&] {
        if (recurse && !found.isEmpty()) {
            run(found, true);
        }
    });

    // Each level passes its folders, and those of the levels below it, up to the level
    // above, which tests them again. A folder that has passed these tests once in this scan,
    // here or as its sub-folders were listed, is not asked about again; the window's events
    // get one more turn for it, the first time it comes up here. Every folder is listed
    // afresh when its files are taken, so a later answer would only come from an older look
    // at the same folder.
    for (const QString& folder : std::as_const(found)) {
        const bool admittedBefore = admitted_.contains(folder);
        const bool passed = admittedBefore || passedFirstLook_.contains(folder);
        if (!proc.test(FolderScanStep::CheckFoundFolder,
                       [&] { return passed || context_.fs.isFolder(folder); })) {
            continue;
        }
        if (!admittedBefore) {
            proc.step(FolderScanStep::LetWindowEventsRunAgain, [&] { yield(); });
        }
        bool admitted = false;
        if (proc.test(FolderScanStep::CheckNotHiddenSystem, [&] {
                admitted = passed || !isSkippedFolder(folder, folderAttributes(folder));
                return admitted;
            })) {
            proc.step(FolderScanStep::AddFoundFolder, [&] { folders.append(folder); });
        }
        if (admitted) {
            admitted_.insert(folder);
        }
    }
}

// The steps for one folder. Before the listing handling is in force the steps are
// reported one by one; afterwards a failure leaves this function.
void SubFolderScan::firstPassEntry(ReportingProcedure& proc, const QString& folder,
                                   QStringList& found, bool& listingHandled) {
    // The folder's tests, its listing and its sub-folders' identities are all about it.
    const FolderVisit visit(context_.fs, folder);
    // Whether every test below answered; one that failed (and was reported) is asked again
    // at the level above.
    bool answered = true;
    const auto skipIf = [&](FolderScanStep line, const std::function<bool()>& condition) {
        if (listingHandled) {
            return condition();
        }
        bool done = false;
        const bool skip = proc.endIf(line, [&] {
            const bool result = condition();
            done = true;
            return result;
        });
        answered = answered && done;
        return skip;
    };
    const auto perform = [&](FolderScanStep line, const std::function<void()>& body) {
        if (listingHandled) {
            body();
        } else {
            answered = proc.step(line, body) && answered;
        }
    };

    if (skipIf(FolderScanStep::SkipMissingFolder, [&] { return !context_.fs.isFolder(folder); })) {
        // A folder the listing named whose path leads nowhere.
        const QString problem = folderNameProblem(folder);
        if (!problem.isEmpty()) {
            noteSkipped(folder, problem);
        }
        return;
    }
    if (skipIf(FolderScanStep::SkipOverlongPath, [&] { return folder.size() >= kPathLimit; })) {
        noteSkipped(folder, folderNameProblem(folder));
        return;
    }
    int word = 0;
    perform(FolderScanStep::ReadFolderAttributes, [&] { word = folderAttributes(folder); });
    perform(FolderScanStep::LetWindowEventsRun, [&] { yield(); });
    if (skipIf(FolderScanStep::SkipHiddenSystemFolder,
               [&] { return isSkippedFolder(folder, word); })) {
        return;
    }
    if (answered) {
        passedFirstLook_.insert(folder);
    }
    listingHandled = true;
    addChildFolders(folder, found);
}

void SubFolderScan::addChildFolders(const QString& folder, QStringList& found) {
    const QChar sep = pathSeparator();
    const QStringList names = listNamesOrRaise(context_.fs, folder, FileSystem::EntryKind::Folders);
    // The folder has just had its turn of window events (LetWindowEventsRun); a folder of
    // many sub-folders, each looked up here, gives the window another every so often.
    constexpr qsizetype kNamesPerYield = 64;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (i % kNamesPerYield == kNamesPerYield - 1) {
            yield();
        }
        if (name == QStringLiteral(".") || name == QStringLiteral("..")) {
            continue;
        }
        if (name.size() >= kPathLimit) {
            noteSkipped(folder + name, folderNameProblem(folder + name));
            continue;
        }
        // On Windows "?" stands for a character the code page lacks: the name leads nowhere.
        if (hasInvalidChars(name) ||
            (nativePathStyle() == PathStyle::Windows && name.contains(u'?'))) {
            continue;
        }
        const QString path = folder + name;
        if (enterOnce(path)) {
            found.append(path + sep);
        }
    }
}

// The files of the collected folders, folder by folder. The steps'
// closures capture only `this`, small enough for std::function to keep them without an
// allocation of their own, which counts when a tree holds many thousands of files.
class FolderFiles {
public:
    FolderFiles(const QString& pattern, const ScanContext& context, ReportingProcedure& proc)
        : pattern_(pattern), context_(context), proc_(proc) {}

    void add(const QString& entry);

private:
    void examine(const QString& name);

    const QString& pattern_;
    const ScanContext& context_;
    ReportingProcedure& proc_;
    QString folder_;         // the entry without its separator
    QString prefix_;         // the entry with it
    QStringList names_;      // the folder's listed files
    bool collapse_ = false;  // whether rows need collapseDoubledSeparators
    const QString* name_ = nullptr;
    QString path_;
    QStringList batch_;  // the folder's rows, when they are handed over together
};

void FolderFiles::add(const QString& entry) {
    FileSystem& fs = context_.fs;
    const QChar sep = pathSeparator();
    folder_ = entry;
    proc_.step(FolderTreeStep::DropTrailingSeparator, [this] { folder_.chop(1); });
    prefix_ = folder_ + sep;
    const FolderVisit visit(fs, prefix_);
    names_.clear();
    proc_.step(FolderTreeStep::ListFiles, [this] {
        SkippedFile skipped;
        if (context_.skipped) {
            skipped = [this](const QString& path, const QString& reason) {
                context_.skipped({SkippedEntry::Kind::File, path, reason});
            };
        }
        names_ = listFolderFiles(folder_, pattern_, context_.fs, skipped);
    });
    // A listed name holds no separator, so a doubled one can only come from the folder
    // part. collapseDoubledSeparators rebuilds the text character by character and returns a
    // POSIX path without a doubled separator unchanged, so it is skipped then.
    collapse_ = nativePathStyle() != PathStyle::Posix || prefix_.contains(QString(2, sep));
    for (const QString& name : std::as_const(names_)) {
        examine(name);
    }
    // The folder's rows go to the list in one piece before the next folder is examined. A
    // procedure that stopped meanwhile runs no more steps, but rows accepted before it
    // stopped belong to the list, as they would had they been added one by one.
    if (!batch_.isEmpty()) {
        if (proc_.stopped()) {
            context_.addRows(batch_);
        } else {
            proc_.step(FolderTreeStep::AddFolderRows, [this] { context_.addRows(batch_); });
        }
        batch_.clear();
    }
}

void FolderFiles::examine(const QString& name) {
    name_ = &name;
    if (proc_.endIf(FolderTreeStep::SkipTildeName, [this] { return name_->startsWith(u'~'); })) {
        return;
    }
    path_.clear();
    // Made to its exact size: the text becomes the row and stays in the list, where the
    // slack that appending to a copy of the folder text leaves would grow every row by half.
    proc_.step(FolderTreeStep::JoinPath, [this] {
        path_.reserve(prefix_.size() + name_->size());
        path_.append(prefix_).append(*name_);
    });
    // listFolderFiles confirmed the name a moment ago from the same listing, and the file
    // system may answer this second test from that listing too.
    const bool wanted = proc_.test(FolderTreeStep::CheckFile, [this] {
        return fileExists(path_, context_.fs) && !context_.fs.isPlainHiddenFile(path_);
    });
    if (!wanted) {
        return;
    }
    proc_.step(FolderTreeStep::AddFile, [this] {
        QString row = collapse_ ? collapseDoubledSeparators(path_) : std::move(path_);
        if (context_.addRows) {
            batch_.append(std::move(row));
        } else {
            context_.addRow(row);
        }
    });
}

}  // namespace

QString SkippedEntry::message() const {
    return (kind == Kind::Folder ? QStringLiteral("cannot read folder %1: %2")
                                 : QStringLiteral("skipped file %1: %2"))
        .arg(path, reason);
}

void collectSubFolders(QStringList& folders, bool recurse, const ScanContext& context) {
    SubFolderScan scan(context);
    scan.remember(folders);
    scan.run(folders, recurse);
}

void addFolderTreeFiles(const QString& folder, const QString& pattern, const ScanContext& context,
                        ReportingProcedure& proc) {
    // Every collected folder is listed twice, for its sub-folders and later for its files;
    // the file system may give the second listing from the first (see FileSystem.h).
    const TreeScan scan(context.fs);
    QStringList folders;
    proc.step(FolderTreeStep::StartFolderList,
              [&] { folders = QStringList{folder + pathSeparator()}; });
    proc.step(FolderTreeStep::CollectSubFolders,
              [&] { collectSubFolders(folders, true, context); });
    FolderFiles files(pattern, context, proc);
    for (const QString& entry : std::as_const(folders)) {
        files.add(entry);
    }
}
