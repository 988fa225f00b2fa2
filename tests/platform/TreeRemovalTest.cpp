// SPDX-License-Identifier: GPL-3.0-or-later
// Removing leftovers from shared places: only this user's plain files and folders on the
// parent's file system go, and a tree changed under the removal (a sub-folder swapped for a
// link to the user's own documents) never leads the removal outside.

#include "platform/TreeRemoval.h"

#include "support/FileTree.h"
#include "support/ForeignEntries.h"
#include "support/QtPrinters.h"
#include "support/Sorted.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <sys/stat.h>

namespace {

using tree_removal::Step;
using tree_removal::Verdict;

// Replaces the entry by a symbolic link to `target`.
void swapForLink(const QString& entry, const QString& target) {
    if (QFileInfo(entry).isDir()) {
        ASSERT_TRUE(QDir(entry).removeRecursively()) << entry.toStdString();
    } else {
        ASSERT_TRUE(QFile::remove(entry)) << entry.toStdString();
    }
    ASSERT_TRUE(QFile::link(target, entry)) << entry.toStdString();
}

// A stale folder of this user, and the user's documents elsewhere, which a removal must
// never reach.
struct Fixture {
    Fixture() {
        tree.file("temp/stale/a");
        tree.file("temp/stale/sub/b");
        tree.file("temp/stale/sub/deep/c");
        tree.file("documents/letter.odt", "keep");
        tree.file("documents/thesis/chapter1.tex", "keep");
        tree.file("documents/thesis/chapter2.tex", "keep");
        documents = listing(tree.path("documents"));
    }
    FileTree tree;
    QStringList documents;
};

}  // namespace

// At each point of the walk, an entry is swapped for a link to the documents (or to one of
// them): the documents stay whole, and only what lay in the stale folder is gone.
TEST(TreeRemoval, EntrySwappedForALinkDuringTheRemovalIsNeverFollowed) {
    const struct {
        const char* name;
        Step step;
        const char* when;     // the path the hook is called with
        const char* swapped;  // below temp/
        const char* target;   // below the tree
        Verdict verdict;
    } cases[] = {
        {"sub-folder, after its parent is listed", Step::FolderListed, "stale", "stale/sub",
         "documents", Verdict::Incomplete},
        {"sub-folder, after its check, before it is opened", Step::EntryChecked, "stale/sub",
         "stale/sub", "documents", Verdict::Incomplete},
        {"deeper folder, after its parent is listed", Step::FolderListed, "stale/sub",
         "stale/sub/deep", "documents/thesis", Verdict::Incomplete},
        {"the stale folder itself, after its check", Step::EntryChecked, "stale", "stale",
         "documents", Verdict::NotPlain},
        // The link put in a file's place is removed as a link, never through it.
        {"a file, after its check", Step::EntryChecked, "stale/a", "stale/a",
         "documents/letter.odt", Verdict::Removed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int swaps = 0;
        const auto hook = [&](Step step, const QString& relative) {
            if (step == c.step && relative == QLatin1String(c.when) && swaps++ == 0) {
                swapForLink(f.tree.path(QStringLiteral("temp/") + c.swapped),
                            f.tree.path(c.target));
            }
        };
        const Outcome<tree_removal::Removal> result =
            tree_removal::removeOwnedTree(f.tree.path("temp"), "stale", hook);
        EXPECT_EQ(swaps, 1);
        ASSERT_TRUE(result.ok()) << result.failure().reason.toStdString();
        EXPECT_EQ(result->verdict, c.verdict);
        EXPECT_EQ(listing(f.tree.path("documents")), f.documents);
        EXPECT_EQ(QFile(f.tree.path("documents/letter.odt")).size(), 4);
        // Whatever stays of the stale folder is the link and the folders above it.
        for (const QString& left : listing(f.tree.path("temp"))) {
            const QFileInfo info(f.tree.path("temp/" + left));
            EXPECT_TRUE(info.isSymLink() || info.isDir()) << left.toStdString();
        }
    }
}

// Entries that are not this user's plain files and folders stay, with the folders above
// them; everything else goes.
TEST(TreeRemoval, LeavesOtherUsersLinksSpecialFilesAndOtherFileSystemsAlone) {
    FileTree tree;
    tree.file("temp/stale/own/a");
    tree.file("outside/keep", "keep");
    tree.link("temp/stale/link", "outside");
    tree.link("temp/stale/own/file-link", "outside/keep");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("temp/stale/fifo")).constData(), 0600), 0);
    tree.file("temp/stale/foreign/f");
    const bool foreign = giveToOtherUser(tree.path("temp/stale/foreign/f"));
    tree.folder("temp/stale/mount");
    const ScopedTmpfs mount(tree.path("temp/stale/mount"));
    if (mount.mounted()) {
        tree.file("temp/stale/mount/on-tmpfs", "keep");
    }

    const Outcome<tree_removal::Removal> result =
        tree_removal::removeOwnedTree(tree.path("temp"), "stale");

    ASSERT_TRUE(result.ok()) << result.failure().reason.toStdString();
    EXPECT_EQ(result->verdict, Verdict::Incomplete);
    QStringList kept = {"stale", "stale/fifo", "stale/link", "stale/own", "stale/own/file-link"};
    if (foreign) {
        kept << "stale/foreign"
             << "stale/foreign/f";
    }
    if (mount.mounted()) {
        kept << "stale/mount"
             << "stale/mount/on-tmpfs";
    }
    EXPECT_EQ(listing(tree.path("temp")), sorted(kept));
    EXPECT_EQ(listing(tree.path("outside")), QStringList({"keep"}));
    EXPECT_EQ(result->skippedEntries, 3 + (foreign ? 1 : 0) + (mount.mounted() ? 1 : 0));
    EXPECT_EQ(result->failedEntries, 0);
    if (!foreign || !mount.mounted()) {
        std::cout << "[   NOTE   ] another user's file and a mount point need root to be made;"
                     " left out in this run\n";
    }
}

TEST(TreeRemoval, TopEntryOfEachKind) {
    FileTree tree;
    tree.file("target/keep", "keep");
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        bool needsRoot;
        Verdict asFile;
        Verdict asTree;
    } cases[] = {
        {"plain file", [&](const QString& p) { tree.file(p); }, false, Verdict::Removed,
         Verdict::NotPlain},
        {"folder", [&](const QString& p) { tree.file(p + "/x"); }, false, Verdict::NotPlain,
         Verdict::Removed},
        {"link to a folder", [&](const QString& p) { tree.link(p, "target"); }, false,
         Verdict::NotPlain, Verdict::NotPlain},
        {"link to a file", [&](const QString& p) { tree.link(p, "target/keep"); }, false,
         Verdict::NotPlain, Verdict::NotPlain},
        {"FIFO",
         [&](const QString& p) { ::mkfifo(QFile::encodeName(tree.path(p)).constData(), 0600); },
         false, Verdict::NotPlain, Verdict::NotPlain},
        {"missing", [](const QString&) {}, false, Verdict::Missing, Verdict::Missing},
        {"another user's file", [&](const QString& p) { giveToOtherUser(tree.file(p)); }, true,
         Verdict::NotOwned, Verdict::NotOwned},
        {"another user's folder",
         [&](const QString& p) {
             tree.file(p + "/x");
             giveToOtherUser(tree.path(p));
         },
         true, Verdict::NotOwned, Verdict::NotOwned},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !isRoot()) {
            std::cout << "[   NOTE   ] " << c.name << ": needs root to be made\n";
            continue;
        }
        for (const bool asTree : {false, true}) {
            const QString name = QStringLiteral("e%1").arg(index++);
            c.make("dir/" + name);
            const Outcome<tree_removal::Removal> result =
                asTree ? tree_removal::removeOwnedTree(tree.path("dir"), name)
                       : tree_removal::removeOwnedFile(tree.path("dir"), name);
            ASSERT_TRUE(result.ok()) << result.failure().reason.toStdString();
            EXPECT_EQ(result->verdict, asTree ? c.asTree : c.asFile) << asTree;
            EXPECT_EQ(QFileInfo(tree.path("dir/" + name)).exists() ||
                          QFileInfo(tree.path("dir/" + name)).isSymLink(),
                      result->verdict != Verdict::Removed && result->verdict != Verdict::Missing)
                << asTree;
        }
    }
    EXPECT_EQ(listing(tree.path("target")), QStringList({"keep"}));
    for (const char* bad : {"", ".", "..", "a/b"}) {
        EXPECT_FALSE(tree_removal::removeOwnedTree(tree.path(), bad).ok()) << bad;
        EXPECT_FALSE(tree_removal::removeOwnedFile(tree.path(), bad).ok()) << bad;
    }
}
