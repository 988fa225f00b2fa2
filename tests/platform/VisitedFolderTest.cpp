// SPDX-License-Identifier: GPL-3.0-or-later
// During a visit, questions about the visited folder itself and about its entries are
// answered from the folder opened once. For every kind of path they are the answers that
// the path gives without a visit; once the folder is open, they stay about that folder even
// when another takes its place.

#include "platform/FileSystem.h"

#include "support/FileTree.h"
#include "support/ForeignEntries.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the folder scan asks about a folder, and about one entry of it.
struct FolderAnswers {
    bool folder = false;
    int word = -1;
    bool listed = false;
    QStringList folders;
    std::optional<FolderIdentity> entry;

    bool operator==(const FolderAnswers& other) const {
        return folder == other.folder && word == other.word && listed == other.listed &&
               folders == other.folders && entry == other.entry;
    }
};

void PrintTo(const FolderAnswers& a, std::ostream* out) {
    *out << "{folder " << a.folder << ", word " << a.word << ", listed " << a.listed << ' '
         << a.folders.join(',').toStdString() << ", entry "
         << (a.entry ? std::to_string(a.entry->node) : std::string("none")) << '}';
}

FolderAnswers folderAnswers(FileSystem& fs, const QString& folder, const QString& entry) {
    FolderAnswers answers;
    answers.folder = fs.isFolder(folder);
    answers.word = fs.attributes(folder);
    const FolderListing listing = fs.listNames(folder, FileSystem::EntryKind::Folders);
    answers.listed = listing.ok();
    if (listing.ok()) {
        answers.folders = listing.value();
        answers.folders.sort();
    }
    answers.entry = fs.folderIdentity(folder + entry);
    return answers;
}

void makeVisitedFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

TEST(VisitedFolder, AnswersAboutTheFolderAndItsEntriesAreThoseOfThePath) {
    FileTree tree;
    tree.folder("plain/sub");
    tree.link("plain/to-sub", "plain/sub");
    tree.link("plain/to-plain", "plain");
    tree.link("plain/dangling", "gone");
    makeVisitedFifo(tree.path("plain/pipe"));
    tree.folder(".hidden/sub");
    tree.link("link", "plain");
    tree.file("file");
    makeVisitedFifo(tree.path("fifo"));
    tree.folder("locked/sub");
    tree.folder("exec-only/sub");
    QFile::setPermissions(tree.path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(tree.path("exec-only"), QFile::ExeOwner);

    // The folder, the entry asked about, and what makes the case.
    const struct {
        const char* folder;
        const char* entry;
        const char* what;
    } cases[] = {
        {"plain", "sub", "a folder inside"},
        {"plain", "to-sub", "a link to a folder inside"},
        {"plain", "to-plain", "a link back to the folder itself"},
        {"plain", "dangling", "a link to nothing"},
        {"plain", "pipe", "a FIFO inside"},
        {"plain", "missing", "nothing by that name"},
        {"plain", "sub/", "a path below an entry"},
        {"plain", "..", "the folder above"},
        {".hidden", "sub", "a hidden folder"},
        {"link", "sub", "the folder reached through a link"},
        {"file", "x", "a file, no folder"},
        {"fifo", "x", "a FIFO, no folder"},
        {"missing", "x", "nothing there"},
        {"locked", "sub", "a folder that may not be written (unless by root)"},
        {"exec-only", "sub", "a folder that may be entered but not read (unless by root)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = tree.path(c.folder) + u'/';
        NativeFileSystem fresh;
        const FolderAnswers expected = folderAnswers(fresh, folder, c.entry);
        NativeFileSystem fs;
        const FolderVisit visit(fs, folder);
        EXPECT_EQ(folderAnswers(fs, folder, c.entry), expected);
    }
    QFile::setPermissions(tree.path("locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(tree.path("exec-only"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void moveVisitedEntry(const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// Another program may put another folder, or a link, in the visited folder's place while
// the visit lasts: the answers stay about the folder that was opened, so that its tests,
// its listing and its entries belong together. A mount on it is not seen either.
TEST(VisitedFolder, AFolderPutInItsPlaceIsNotSeenByTheVisit) {
    const struct {
        const char* what;
        void (*replace)(FileTree&);
    } cases[] = {
        {"another folder",
         [](FileTree& t) {
             moveVisitedEntry(t.path("dir"), t.path("old"));
             moveVisitedEntry(t.path("other"), t.path("dir"));
         }},
        {"a link to another folder",
         [](FileTree& t) {
             moveVisitedEntry(t.path("dir"), t.path("old"));
             t.link("dir", "other");
         }},
        {"a file",
         [](FileTree& t) {
             moveVisitedEntry(t.path("dir"), t.path("old"));
             t.file("dir");
         }},
        {"nothing", [](FileTree& t) { moveVisitedEntry(t.path("dir"), t.path("old")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileTree tree;
        tree.folder("dir/mine");
        tree.folder("other/theirs");
        const QString dir = tree.path("dir/");
        NativeFileSystem fs;
        const FolderVisit visit(fs, dir);
        ASSERT_TRUE(fs.isFolder(dir));
        const std::optional<FolderIdentity> mine = fs.folderIdentity(dir + "mine");
        ASSERT_TRUE(mine.has_value());
        c.replace(tree);

        EXPECT_TRUE(fs.isFolder(dir));
        EXPECT_EQ(fs.attributes(dir) & ~FileAttribute::ReadOnly, FileAttribute::Folder);
        EXPECT_EQ(fs.listNames(dir, FileSystem::EntryKind::Folders).value(), QStringList{"mine"});
        EXPECT_EQ(fs.folderIdentity(dir + "mine"), mine);
        EXPECT_FALSE(fs.folderIdentity(dir + "theirs").has_value());
    }
}

TEST(VisitedFolder, AMountOnTheFolderDuringTheVisitIsNotSeen) {
    FileTree tree;
    tree.folder("dir/mine");
    tree.folder("other/theirs");
    const QString dir = tree.path("dir/");
    NativeFileSystem fs;
    const FolderVisit visit(fs, dir);
    ASSERT_TRUE(fs.isFolder(dir));
    const ScopedBindMount mount(tree.path("other"), tree.path("dir"));
    if (!mount.mounted()) {
        GTEST_SKIP() << "mounting needs root and a system that allows it here";
    }
    EXPECT_EQ(fs.listNames(dir, FileSystem::EntryKind::Folders).value(), QStringList{"mine"});
    EXPECT_TRUE(fs.folderIdentity(dir + "mine").has_value());
    NativeFileSystem fresh;
    EXPECT_EQ(fresh.listNames(dir, FileSystem::EntryKind::Folders).value(), QStringList{"theirs"});
}

}  // namespace
