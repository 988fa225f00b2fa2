// SPDX-License-Identifier: GPL-3.0-or-later
// A tree scan lists each folder twice, for its sub-folders and later for its files; the
// second listing may come from what the first read. Whatever happens to the folder in
// between, the second listing must be the one a fresh look gives.

#include "platform/FileSystem.h"
#include "platform/unix/KeptListings.h"

#include "support/FileTree.h"
#include "support/ForeignEntries.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

TEST(changeIsSettled, AChangeTimeIsSettledOneStepOfItsFileSystemLater) {
    const struct {
        const char* what;
        timespec change;
        timespec now;
        bool settled;
    } cases[] = {
        {"nanosecond times, the clock one tick on", {100, 123456789}, {100, 127456789}, true},
        {"nanosecond times, the same tick", {100, 123456789}, {100, 123456789}, false},
        {"nanosecond times, one nanosecond on", {100, 123456789}, {100, 123456790}, true},
        {"10 ms times, 5 ms on", {100, 120000000}, {100, 125000000}, false},
        {"10 ms times, 100 ms on", {100, 120000000}, {100, 220000000}, true},
        {"100 ns times, 100 ns on", {100, 123456700}, {100, 123456800}, true},
        {"100 ns times, 50 ns on", {100, 123456700}, {100, 123456750}, false},
        {"whole seconds, one second on", {100, 0}, {101, 0}, false},
        {"whole seconds, two seconds on", {100, 0}, {102, 0}, true},
        {"a change time ahead of the clock", {100, 123456789}, {99, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(changeIsSettled(c.change, c.now), c.settled) << c.what;
    }
}

// What a listing of a folder's files tells: the names in their order, and for each name
// whether it is a file to take, as asked during a visit of the folder.
struct FileAnswers {
    bool listed = false;
    SystemError failure = SystemError::Other;
    QStringList names;
    QList<bool> existing;

    bool operator==(const FileAnswers& other) const {
        return listed == other.listed && (listed || failure == other.failure) &&
               names == other.names && existing == other.existing;
    }
};

void PrintTo(const FileAnswers& a, std::ostream* out) {
    *out << (a.listed ? "listed " : "failed ") << a.names.join(',').toStdString() << " files";
    for (bool file : a.existing) {
        *out << ' ' << file;
    }
}

FileAnswers fileAnswers(FileSystem& fs, const QString& folder) {
    const FolderVisit visit(fs, folder);
    const FolderListing listing = fs.listNames(folder, FileSystem::EntryKind::Files);
    FileAnswers answers;
    answers.listed = listing.ok();
    if (!listing.ok()) {
        answers.failure = listing.failure().code;
        return answers;
    }
    answers.names = listing.value();
    for (const QString& name : std::as_const(answers.names)) {
        answers.existing << fs.isExistingFile(folder + name);
    }
    return answers;
}

void renamePath(const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

// Waits for the system's coarse clock, from which file systems take their times, to pass
// one step beyond the change time of every folder: then their listings may be kept. The
// clock moves on by itself within a tick (a few milliseconds); nothing else is waited for.
bool clockPassedChanges(const QStringList& folders) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        bool settled = true;
        for (const QString& folder : folders) {
            struct stat st;
            settled = settled && ::stat(QFile::encodeName(folder).constData(), &st) == 0 &&
                      changeIsSettled(st.st_ctim, now);
        }
        timespec spent{};
        ::clock_gettime(CLOCK_MONOTONIC, &spent);
        if (settled || spent.tv_sec - start.tv_sec > 10) {
            return settled;
        }
        ::sched_yield();
    }
}

struct BetweenListings {
    const char* what;
    std::function<void(FileTree&)> change;
    bool withLink = false;  // the folder holds a link to a file, "target"
};

// Who else writes in a folder while a scan runs, and what it may do between the two
// listings: the second one answers as a fresh one.
TEST(TreeScan, TheSecondListingOfAFolderIsTheFreshOne) {
    const BetweenListings cases[] = {
        {"nothing", [](FileTree&) {}},
        {"a file added", [](FileTree& t) { t.file("dir/new.pdf"); }},
        {"a file removed", [](FileTree& t) { t.remove("dir/a.pdf"); }},
        {"a file renamed",
         [](FileTree& t) { renamePath(t.path("dir/a.pdf"), t.path("dir/c.pdf")); }},
        {"a file replaced by a FIFO",
         [](FileTree& t) {
             t.remove("dir/a.pdf");
             makeFifo(t.path("dir/a.pdf"));
         }},
        {"a file replaced by a folder",
         [](FileTree& t) {
             t.remove("dir/a.pdf");
             t.folder("dir/a.pdf");
         }},
        {"a sub-folder replaced by a file",
         [](FileTree& t) {
             t.remove("dir/sub");
             t.file("dir/sub");
         }},
        {"the folder replaced by another one with the same names",
         [](FileTree& t) {
             renamePath(t.path("dir"), t.path("old"));
             renamePath(t.path("other"), t.path("dir"));
         }},
        {"the folder replaced by a link to another one",
         [](FileTree& t) {
             renamePath(t.path("dir"), t.path("old"));
             t.link("dir", "other");
         }},
        {"the folder removed", [](FileTree& t) { t.remove("dir"); }},
        {"the folder's rights changed",
         [](FileTree& t) {
             QFile::setPermissions(t.path("dir"), QFile::ReadOwner | QFile::ExeOwner);
         }},
        {"the target of a link inside turned from a file into a folder",
         [](FileTree& t) {
             t.remove("target");
             t.folder("target");
         },
         true},
    };
    std::vector<std::unique_ptr<FileTree>> trees;
    QStringList folders;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto tree = std::make_unique<FileTree>();
        tree->file("dir/a.pdf");
        tree->file("dir/b.txt");
        makeFifo(tree->path("dir/pipe.pdf"));
        tree->folder("dir/sub");
        tree->file("target");
        // The same names, of other kinds.
        tree->folder("other/a.pdf");
        tree->file("other/b.txt");
        tree->file("other/sub");
        if (cases[i].withLink) {
            tree->link("dir/link.pdf", "target");
        }
        folders << tree->path("dir") << tree->path("other");
        trees.push_back(std::move(tree));
    }
    ASSERT_TRUE(clockPassedChanges(folders));

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        FileTree& tree = *trees[i];
        const QString dir = tree.path("dir/");
        NativeFileSystem fs;
        const TreeScan scan(fs);
        ASSERT_TRUE(fs.listNames(dir, FileSystem::EntryKind::Folders).ok());
        cases[i].change(tree);
        const FileAnswers second = fileAnswers(fs, dir);
        NativeFileSystem fresh;
        EXPECT_EQ(second, fileAnswers(fresh, dir));
        QFile::setPermissions(tree.path("dir"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A file system mounted on the folder between the two listings: only root may mount.
TEST(TreeScan, AFolderMountedOnBetweenTheListingsIsListedAfresh) {
    FileTree tree;
    tree.file("dir/a.pdf");
    tree.file("other/b.pdf");
    tree.folder("empty");
    const QString dir = tree.path("dir/");
    ASSERT_TRUE(clockPassedChanges({tree.path("dir")}));
    const struct {
        const char* what;
        QString shown;  // empty: a new tmpfs
        QStringList files;
    } cases[] = {
        {"a bind mount of another folder", tree.path("other"), {"b.pdf"}},
        {"another file system", QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NativeFileSystem fs;
        const TreeScan scan(fs);
        ASSERT_TRUE(fs.listNames(dir, FileSystem::EntryKind::Folders).ok());
        std::unique_ptr<ScopedMount> mount;
        if (c.shown.isEmpty()) {
            mount = std::make_unique<ScopedTmpfs>(tree.path("dir"));
        } else {
            mount = std::make_unique<ScopedBindMount>(c.shown, tree.path("dir"));
        }
        if (!mount->mounted()) {
            GTEST_SKIP() << "mounting needs root and a system that allows it here";
        }
        EXPECT_EQ(fs.listNames(dir, FileSystem::EntryKind::Files).value(), c.files);
    }
}

}  // namespace
