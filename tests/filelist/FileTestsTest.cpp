/*
 * Checks the file helpers against real files on disk. Each test builds a tree of files, folders
 * and links with FileTree, runs a table of cases through one helper, and names the failing case in
 * its message. Two tests swap the file system instead: FakeFileSystem makes listings fail with a
 * chosen error number per folder path, and NativeFileSystem with an open FolderVisit must answer
 * exactly as calls made without one.
 */
#include "app/ErrorReport.h"
#include "filelist/FileTests.h"
#include "support/FakeFileSystem.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Takes the list by value and sorts the copy, so the comparisons below do not depend on the order
// in which ListFolderFiles returns names.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// One row of the table: the name and pattern as UTF-8 literals, converted with fromUtf8 at the
// check so the Cyrillic row keeps its letters, and whether they should match.
struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(NameMatchesPattern, FollowsTheListingsWildcardRules) {
    const PatternCase cases[] = {
        // "*.*" and "*" take every name, with or without a dot.
        {"README", "*.*", true},
        {".profile", "*.*", true},
        {"a.b.c", "*", true},
        // "*.ext": the extension after the last dot, letter case ignored.
        {"SCAN.PDF", "*.pdf", true},
        {"scan.pdf", "*.PDF", true},
        {"a.b.pdf", "*.pdf", true},
        {".pdf", "*.pdf", true},
        {"pdf", "*.pdf", false},
        {"a.pdf.txt", "*.pdf", false},
        {"x.pdfx", "*.pdf", false},
        {"x.pd", "*.pdf", false},
        // A star before a dot stops at the last dot; other stars take anything.
        {"x.doc", "*.d*", true},
        {"x.docx", "*.d*", true},
        {"x.pdf", "*.d*", false},
        {"a.txt", "a*", true},
        // A trailing ".*" or "." also matches the end of a name without extension.
        {"a", "a.*", true},
        {"a.txt", "a.*", true},
        {"ab", "a.*", false},
        {"README", "*.", true},
        {"a.pdf", "*.", false},
        // "?" takes one character, or none at a dot or at the end.
        {"a1.pdf", "a?.pdf", true},
        {"a.pdf", "a?.pdf", true},
        {"abc.pdf", "a?.pdf", false},
        {"a.PdF", "*.p?f", true},
        {"x.ps", "*.p?", true},
        // Non-ASCII letters compare without case too.
        {"ОТЧЁТ.PDF", "отчёт.pdf", true},
        {"", "*.pdf", false},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(NameMatchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches)
            << c.name << " against " << c.pattern;
    }
}

// A path counts only if it names a regular file or a link to one. Folders, links to folders,
// dangling links and names holding '?' or '*' give false, the last even though files of exactly
// those names exist here.
TEST(IsExistingFile, TellsFilesFromEverythingElse) {
    FileTree tree;
    tree.file("plain.pdf");
    tree.file(".hidden.pdf");
    tree.file("what?.pdf");
    tree.file("star*.pdf");
    tree.folder("folder");
    tree.link("to-file", "plain.pdf");
    tree.link("to-folder", "folder");
    tree.link("dangling", "gone.pdf");

    const struct {
        QString path;
        bool exists;
    } cases[] = {
        {tree.path("plain.pdf"), true},
        {tree.path(".hidden.pdf"), true},
        {tree.path("to-file"), true},
        {tree.path("folder"), false},
        {tree.path("folder/"), false},
        {tree.path("to-folder"), false},
        {tree.path("dangling"), false},
        {tree.path("missing.pdf"), false},
        {tree.path("what?.pdf"), false},  // wildcard characters never name a file
        {tree.path("star*.pdf"), false},
        {tree.path("*.pdf"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsExistingFile(c.path), c.exists) << c.path.toStdString();
    }
}

// The paths lie inside, below and just beside the visited folder (dirX shares its prefix), with
// doubled and trailing slashes, so the visit is tested on every kind of neighbour.
TEST(IsExistingFile, AnswersTheSameDuringAFolderVisit) {
    FileTree tree;
    tree.file("dir/a.pdf");
    tree.file("dir/sub/b.pdf");
    tree.file("dirX/c.pdf");
    tree.file("other/a.pdf");
    const QStringList paths = {
        tree.path("dir/a.pdf"),  tree.path("dir/sub"),    tree.path("dir/sub/b.pdf"),
        tree.path("dir/none"),   tree.path("dirX/c.pdf"), tree.path("other/a.pdf"),
        tree.path("dir//a.pdf"), tree.path("dir/"),
    };
    QList<bool> outside;
    for (const QString& path : paths) {
        outside << IsExistingFile(path);
    }

    NativeFileSystem fs;
    // The visit stays open until the test ends, so every check below, the one after the removal
    // included, runs during it.
    const FolderVisit visit(fs, tree.path("dir/"));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(IsExistingFile(paths[i], fs), outside[i]) << paths[i].toStdString();
    }
    tree.remove("dir/a.pdf");
    EXPECT_FALSE(IsExistingFile(tree.path("dir/a.pdf"), fs)) << "answers are never kept";
}

// The table's numbers show how the word is built: a dotted name adds 2 to its twin (32 to 34, 16
// to 18), and a link adds 1024 to its target's word (plain.pdf 32 gives to-file 1056), both
// together giving .to-file 1058.
TEST(GetAttributeWord, DerivesTheWordFromTypeNameAndLinks) {
    FileTree tree;
    tree.file("plain.pdf");
    tree.file(".hidden.pdf");
    tree.folder("folder");
    tree.folder(".config");
    tree.link("to-file", "plain.pdf");
    tree.link("to-folder", "folder");
    tree.link(".to-file", "plain.pdf");

    // The read-only bit depends on the user's rights (root may write everything) and is
    // masked out here; scans that rely on it are tested with faked words.
    const struct {
        const char* relative;
        int word;
    } cases[] = {
        {"plain.pdf", 32}, {".hidden.pdf", 34}, {"folder", 16},     {".config", 18},
        {"to-file", 1056}, {"to-folder", 1040}, {".to-file", 1058},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetAttributeWord(tree.path(c.relative)) & ~FileAttribute::ReadOnly, c.word)
            << c.relative;
    }
    EXPECT_EQ(GetAttributeWord(tree.path("folder/")) & ~FileAttribute::ReadOnly, 16);
    // Compared unmasked, because -1 with a bit cleared would no longer equal -1.
    EXPECT_EQ(GetAttributeWord(tree.path("missing")), -1);
}

// Only regular files directly in the folder are listed. The file in sub, the folder named
// folder.pdf and the dangling link are left out, .hidden is kept under "*.*", and SCAN.PDF matches
// "*.pdf" because case is ignored.
TEST(ListFolderFiles, ListsMatchingFilesOnly) {
    FileTree tree;
    tree.file("a.pdf");
    tree.file("SCAN.PDF");
    tree.file("notes.txt");
    tree.file("README");
    tree.file(".hidden");
    tree.file("sub/deeper.pdf");
    tree.folder("folder.pdf");
    tree.link("dangling.pdf", "gone.pdf");

    const QStringList all = {".hidden", "README", "SCAN.PDF", "a.pdf", "notes.txt"};
    EXPECT_EQ(sorted(ListFolderFiles(tree.path(), "*.*")), all);
    EXPECT_EQ(sorted(ListFolderFiles(tree.path() + "/", "*.*")), all);
    EXPECT_EQ(sorted(ListFolderFiles(tree.path(), "*.pdf")), QStringList({"SCAN.PDF", "a.pdf"}));
    EXPECT_EQ(ListFolderFiles(tree.path(), "*.txt"), QStringList({"notes.txt"}));
    EXPECT_TRUE(ListFolderFiles(tree.path(), "*.doc").isEmpty());
}

// listingFailures maps a folder path to the error its listing fails with. Both folders still hold
// a.pdf, so an empty result comes from the failure and not from an empty folder.
TEST(ListFolderFiles, UnreadableOrMissingFolderGivesNoNamesButOtherFailuresPassOn) {
    FileTree tree;
    tree.file("locked/a.pdf");
    tree.file("broken/a.pdf");
    FakeFileSystem fs;
    fs.listingFailures[tree.path("locked")] = ErrorNumber::PermissionDenied;
    fs.listingFailures[tree.path("broken")] = 57;

    EXPECT_TRUE(ListFolderFiles(tree.path("missing"), "*.*", fs).isEmpty());
    EXPECT_TRUE(ListFolderFiles(tree.path("locked"), "*.*", fs).isEmpty());
    // Error 57 must leave as a RuntimeError carrying that number. If nothing is thrown,
    // ADD_FAILURE records it; an exception of another type reaches gtest, which fails the test.
    try {
        ListFolderFiles(tree.path("broken"), "*.*", fs);
        ADD_FAILURE() << "a device failure must reach the caller";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, 57);
    }
}

// C0 controls, DEL (0x7F) and C1 controls up to 0x9F are refused. 0xA0, just past that range,
// passes, as do letters of other scripts. '?' is refused only on Windows.
TEST(HasInvalidChars, RefusesControlCharacters) {
    const struct {
        QString name;
        bool refused;
    } cases[] = {
        {"Reports 2021", false},
        {"", false},
        {"tab\there", true},
        {"line\nbreak", true},
        {QString("a") + QChar(0x01), true},
        {QString("del") + QChar(0x7F), true},
        {QString("c1 ") + QChar(0x96), true},
        {QString("c1 end ") + QChar(0x9F), true},
        {QString("nbsp") + QChar(0xA0), false},
        {QString::fromUtf8("Документы"), false},
        {QString::fromUtf8("Ελληνικά 日本"), false},
#ifdef Q_OS_WIN
        {"what?", true},
#else
        {QString::fromUtf8("en – dash"), false},
        {"what?", false},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasInvalidChars(c.name), c.refused) << c.name.toStdString();
    }
}

}  // namespace
