// SPDX-License-Identifier: GPL-3.0-or-later
// Removing stale folders that are deeper than any path, or that have a mount inside: the
// walk goes to any depth with a bounded number of descriptors, and a bind mount of the
// user's documents inside a stale folder (same file system, same device number) is left
// alone with everything it shows.

#include "platform/FileDescriptor.h"
#include "platform/TreeRemoval.h"

#include "support/FileTree.h"
#include "support/ForeignEntries.h"
#include "support/QtPrinters.h"
#include "support/Sorted.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tree_removal::Verdict;

// `depth` folders "d", each in the one before, below `top`, and a file at the bottom. Each
// folder is made relative to the one above, opened: the path soon gets longer than the
// system takes.
void makeDeepTree(const QString& top, int depth) {
    FileDescriptor folder(::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder.isOpen());
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(folder.get(), "d", 0700), 0) << level;
        folder.reset(::openat(folder.get(), "d", O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(folder.isOpen()) << level;
    }
    const FileDescriptor bottom(::openat(folder.get(), "bottom", O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(bottom.isOpen());
}

// A temporary folder in memory where the system has one (/dev/shm): on a disk, every one
// of many thousand folders removed costs a journal entry, and the test would take minutes.
QString memoryBackedTemp() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

// The highest descriptor open now.
int highestOpenDescriptor() {
    int highest = 2;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
        highest = std::max(highest, name.toInt());
    }
    return highest;
}

// Lets the process open only `spare` descriptors more while the object lives (0: as many
// as before).
class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        if (spare > 0) {
            rlimit tight = before_;
            tight.rlim_cur = static_cast<rlim_t>(highestOpenDescriptor() + 1 + spare);
            ::setrlimit(RLIMIT_NOFILE, &tight);
        }
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit before_{};
};

}  // namespace

// A stale folder nested deeper than any path, removed as a whole, also when the process may
// open only a few descriptors more.
TEST(TreeRemoval, AnyDepthWithABoundedNumberOfDescriptors) {
    const struct {
        const char* name;
        int depth;
        int spareDescriptors;  // 0: the process's own limit
    } cases[] = {
        {"20,000 levels", 20000, 0},
        {"2,000 levels, 40 descriptors to spare", 2000, 40},
        {"one level, 40 descriptors to spare", 1, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir temp(memoryBackedTemp() + QStringLiteral("/tessarine-test-XXXXXX"));
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("stale")));
        makeDeepTree(temp.filePath(QStringLiteral("stale")), c.depth);
        Outcome<tree_removal::Removal> result = SystemFailure{};
        {
            const DescriptorLimit limit(c.spareDescriptors);
            result = tree_removal::removeOwnedTree(temp.path(), QStringLiteral("stale"));
        }
        ASSERT_TRUE(result.ok()) << result.failure().reason.toStdString();
        EXPECT_EQ(result->verdict, Verdict::Removed);
        EXPECT_EQ(result->removedEntries, c.depth + 2);  // the folders, the file, stale
        EXPECT_EQ(result->failedEntries, 0);
        EXPECT_EQ(listing(temp.path()), QStringList());
    }
}

// A mount inside a stale folder, or the stale folder itself mounted, of the same file
// system: left alone with all it shows, while the rest of the stale folder goes.
TEST(TreeRemoval, BindMountsAreLeftAloneWithWhatTheyShow) {
    if (!isRoot()) {
        GTEST_SKIP() << "a bind mount needs root";
    }
    const struct {
        const char* name;
        const char* shown;   // below the tree
        const char* target;  // below temp/, made as `shown` is
        Verdict verdict;
        int skipped;
    } cases[] = {
        {"a folder bind-mounted inside", "documents", "stale/sub/bound", Verdict::Incomplete, 1},
        {"a file bind-mounted over a file inside", "documents/letter.odt", "stale/sub/letter",
         Verdict::Incomplete, 1},
        {"the stale folder itself a bind mount", "documents/thesis", "stale",
         Verdict::OtherFileSystem, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileTree tree;
        tree.file("temp/stale/a");
        tree.file("temp/stale/sub/deep/b");
        tree.file("documents/letter.odt", "keep");
        tree.file("documents/thesis/chapter1.tex", "keep");
        const QStringList documents = listing(tree.path("documents"));
        const QString target = tree.path(QStringLiteral("temp/") + c.target);
        if (QFileInfo(tree.path(c.shown)).isDir()) {
            tree.folder(QStringLiteral("temp/") + c.target);
        } else {
            tree.file(QStringLiteral("temp/") + c.target, "mine");
        }
        const ScopedBindMount mount(tree.path(c.shown), target);
        if (!mount.mounted()) {
            GTEST_SKIP() << "this system refuses mount --bind here";
        }

        const Outcome<tree_removal::Removal> result =
            tree_removal::removeOwnedTree(tree.path("temp"), "stale");

        ASSERT_TRUE(result.ok()) << result.failure().reason.toStdString();
        EXPECT_EQ(result->verdict, c.verdict);
        EXPECT_EQ(result->skippedEntries, c.skipped);
        EXPECT_EQ(result->failedEntries, 0);
        EXPECT_EQ(listing(tree.path("documents")), documents);
        EXPECT_EQ(QFile(tree.path("documents/letter.odt")).size(), 4);
        EXPECT_TRUE(QFileInfo::exists(target));
        if (c.verdict == Verdict::Incomplete) {
            // What lay beside the mount is gone.
            EXPECT_FALSE(QFileInfo::exists(tree.path("temp/stale/a")));
            EXPECT_FALSE(QFileInfo::exists(tree.path("temp/stale/sub/deep")));
        }
    }
}
