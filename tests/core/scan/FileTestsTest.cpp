// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"
#include "core/scan/FileTests.h"
#include "platform/ProcessControl.h"
#include "support/FakeFileSystem.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

#ifndef Q_OS_WIN
#include "support/Sorted.h"
#include "support/UndecodableFile.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Checks the name and file tests the scan relies on: wildcard matching of a name against a listing
// pattern, fileExists, attribute words, folder listings and the check for characters refused in
// folder names. Most tests build a real tree with FileTree and query it through the free functions
// or a NativeFileSystem, while a few use FakeFileSystem to force listing failures. The FolderVisit
// tests, outside Windows, compare answers given while a visit of a folder is open, when they may
// come from its latest listing, with those of a second NativeFileSystem that has no visit. They
// also check that such answers end with the next listing and with the visit. Each case table pairs
// an input with its expected answer, and a failed expectation prints the input.
struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(nameMatchesPattern, FollowsTheListingsWildcardRules) {
    // The rows are grouped by rule; the last row checks that an empty name matches no extension
    // pattern, even though "*.*" and "*" take every other name.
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
        // Both sides are read as UTF-8, so the Cyrillic row compares real non-ASCII letters rather
        // than bytes; the streamed name and pattern tell which row failed.
        EXPECT_EQ(nameMatchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches)
            << c.name << " against " << c.pattern;
    }
}

TEST(fileExists, TellsFilesFromEverythingElse) {
    // Only regular files and links that end on one count as files: folders, links to folders,
    // dangling links, missing names and an empty path all answer false.
    FileTree tree;
    tree.file("plain.pdf");
    tree.file(".hidden.pdf");
    tree.file("what?.pdf");
    tree.file("star*.pdf");
    tree.folder("folder");
    tree.link("to-file", "plain.pdf");
    tree.link("to-folder", "folder");
    tree.link("dangling", "gone.pdf");

    // On Windows wildcard characters never name a file; elsewhere they are characters of
    // the name like any other.
#ifdef Q_OS_WIN
    const bool wildcardsInNames = false;
#else
    // The rows whose file names contain "?" or "*" expect this value, while the row "*.pdf" names
    // no real file and is false everywhere, so fileExists never expands a pattern.
    const bool wildcardsInNames = true;
#endif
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
        {tree.path("what?.pdf"), wildcardsInNames},
        {tree.path("star*.pdf"), wildcardsInNames},
        {tree.path("*.pdf"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileExists(c.path), c.exists) << c.path.toStdString();
    }
}

TEST(fileExists, AnswersTheSameDuringAFolderVisit) {
    FileTree tree;
    tree.file("dir/a.pdf");
    tree.file("dir/sub/b.pdf");
    tree.file("dirX/c.pdf");
    tree.file("other/a.pdf");
    // The paths include a sibling folder whose name starts with the visited one's ("dirX"), a
    // doubled separator and the folder itself with a slash, so that no path outside the visited
    // folder, or written differently, gets its answer from the visit's listing.
    const QStringList paths = {
        tree.path("dir/a.pdf"),  tree.path("dir/sub"),    tree.path("dir/sub/b.pdf"),
        tree.path("dir/none"),   tree.path("dirX/c.pdf"), tree.path("other/a.pdf"),
        tree.path("dir//a.pdf"), tree.path("dir/"),
    };
    // Answers taken before any visit are the reference for the same paths during the visit.
    QList<bool> outside;
    for (const QString& path : paths) {
        outside << fileExists(path);
    }

    NativeFileSystem fs;
    // The visit stays open for the rest of the test, so fileExists with fs may answer from this
    // folder's listings.
    const FolderVisit visit(fs, tree.path("dir/"));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(fileExists(paths[i], fs), outside[i]) << paths[i].toStdString();
    }
    // The file is removed after the answers above were given; the next query must see the removal,
    // so none of those lookups may have been stored.
    tree.remove("dir/a.pdf");
    EXPECT_FALSE(fileExists(tree.path("dir/a.pdf"), fs)) << "answers are never kept";
}

#ifndef Q_OS_WIN
// The three answers a FileSystem gives for one path, bundled so that a visited and a fresh file
// system can be compared in one EXPECT_EQ.
struct Answers {
    bool exists;
    // The attribute word as returned by attributes; the later tests expect -1 for a path that has
    // no entry.
    int word;
    bool plainHidden;

    bool operator==(const Answers& other) const {
        return exists == other.exists && word == other.word && plainHidden == other.plainHidden;
    }
};

Answers ask(FileSystem& fs, const QString& path) {
    return {fs.isExistingFile(path), fs.attributes(path), fs.isPlainHiddenFile(path)};
}

// gtest uses this overload to print an Answers value in a failure message instead of its raw
// bytes.
void PrintTo(const Answers& a, std::ostream* out) {
    *out << "{exists " << a.exists << ", word " << a.word << ", plain hidden " << a.plainHidden
         << "}";
}

// During a visit, names of the folder's file listing may be answered from that listing;
// the answers must be those of a fresh query for every kind of entry, whatever the order
// in which they are asked for.
TEST(FolderVisit, AnswersAfterAListingAreTheFreshOnes) {
    FileTree tree;
    tree.file("dir/plain.pdf");
    tree.file("dir/.hidden.pdf");
    // A hidden file with read rights only, so that its answers, unlike those of .hidden.pdf, carry
    // the read-only part as well.
    QFile::setPermissions(tree.file("dir/.locked.pdf"), QFile::ReadOwner | QFile::ReadGroup);
    tree.file(QString::fromUtf8("dir/Отчёт.pdf"));
    tree.file(QString::fromUtf8("dir/.Скрытый"));
    tree.folder("dir/sub");
    tree.folder("dir/.config");
    tree.link("dir/to-file", "dir/plain.pdf");
    tree.link("dir/.to-file", "dir/plain.pdf");
    tree.link("dir/to-folder", "dir/sub");
    tree.link("dir/dangling", "gone.pdf");
    // A named pipe is an entry of the folder but not a regular file, so the listing-based answer
    // and the fresh one must agree on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("dir/pipe")).constData(), 0644), 0);
    const UndecodableFile undecodable(tree.path("dir"));
    ASSERT_TRUE(undecodable.made());
    const QString dir = tree.path("dir/");

    NativeFileSystem fresh;
    NativeFileSystem fs;
    const FolderVisit visit(fs, dir);
    const QStringList listed = fs.listNames(dir, FileSystem::EntryKind::Files).value();
    // Ten entries: the five files, the undecodable one, two links to a file, the dangling link and
    // the pipe; the two folders and the link to one are left out.
    ASSERT_EQ(listed.size(), 10) << "every entry but the folders and the link to one";

    // Names that the file listing does not hold (folders, a link to a folder, a name that does not
    // exist) are added so that answers not backed by the listing are compared too.
    QStringList forward = listed;
    forward << "sub"
            << ".config"
            << "to-folder"
            << "missing.pdf";
    // Backward asks the added names first; twice asks each name again right after itself, so an
    // answer stored by the first query would show on the second.
    QStringList backward(forward.rbegin(), forward.rend());
    QStringList twice;
    for (const QString& name : std::as_const(forward)) {
        twice << name << name;
    }
    for (const QStringList& order : {forward, backward, twice}) {
        for (const QString& name : order) {
            // Both sides build the path as dir plus name, and dir ends with a slash, so the text
            // has the form of the visited folder.
            EXPECT_EQ(ask(fs, dir + name), ask(fresh, dir + name)) << name.toStdString();
        }
    }
}

TEST(FolderVisit, ListingAnswersEndWithTheNextListingAndWithTheVisit) {
    FileTree tree;
    const QString a = tree.file("dir/a.pdf");
    const QString b = tree.file("dir/b.pdf");
    const QString dir = tree.path("dir/");
    NativeFileSystem fs;
    {
        const FolderVisit visit(fs, dir);
        // This listing of the visited folder starts the period in which answers may come from a
        // listing.
        ASSERT_TRUE(fs.listNames(dir, FileSystem::EntryKind::Files).ok());
        tree.remove("dir/a.pdf");
        // The next listing is read from the disk again and no longer holds a.pdf; the answers for
        // a and b that follow agree with it.
        EXPECT_EQ(fs.listNames(dir, FileSystem::EntryKind::Files).value(), QStringList({"b.pdf"}));
        EXPECT_FALSE(fs.isExistingFile(a));
        EXPECT_EQ(fs.attributes(a), -1);
        EXPECT_TRUE(fs.isExistingFile(b));

        // A third listing still names b.pdf; b is removed after it, and the checks after the block
        // show that ending the visit drops that listing.
        ASSERT_TRUE(fs.listNames(dir, FileSystem::EntryKind::Files).ok());
        tree.remove("dir/b.pdf");
    }
    EXPECT_FALSE(fs.isExistingFile(b)) << "the visit has ended";
    EXPECT_EQ(fs.attributes(b), -1);

    // A listing of another folder's files, or of this one under another text, says nothing
    // about the visited folder.
    const QString c = tree.file("dir/c.pdf");
    tree.file("other/c.pdf");
    // A second visit on the same fs object, with the folder holding c.pdf again.
    const FolderVisit visit(fs, dir);
    // Neither listing is of the visited folder as written: "other/" is another folder and "dir"
    // lacks the trailing slash the visit was opened with, so the removal of c must still be seen.
    ASSERT_TRUE(fs.listNames(tree.path("other/"), FileSystem::EntryKind::Files).ok());
    ASSERT_TRUE(fs.listNames(tree.path("dir"), FileSystem::EntryKind::Files).ok());
    tree.remove("dir/c.pdf");
    EXPECT_FALSE(fs.isExistingFile(c));
    EXPECT_FALSE(fs.isPlainHiddenFile(c));
    // b was named by a listing taken during the earlier visit; that listing must not carry over
    // into this one.
    EXPECT_FALSE(fs.isExistingFile(b)) << "a new visit of the folder starts afresh";
}

TEST(FolderVisit, TheVisitedFolderIsListedInFullEveryTime) {
    FileTree tree;
    for (const char* name : {"a.pdf", "b.txt", ".hidden", "c"}) {
        tree.file(QString("dir/") + name);
    }
    tree.folder("dir/sub");
    tree.link("dir/to-sub", "dir/sub");
    const QString dir = tree.path("dir/");
    NativeFileSystem fresh;
    // Listings from a file system without a visit are the reference; all comparisons are made on
    // sorted lists.
    const QStringList files = sorted(fresh.listNames(dir, FileSystem::EntryKind::Files).value());
    const QStringList folders =
        sorted(fresh.listNames(dir, FileSystem::EntryKind::Folders).value());
    ASSERT_EQ(files.size(), 4);
    // The link to a folder is listed with the folders, not with the files.
    ASSERT_EQ(folders, QStringList({"sub", "to-sub"}));

    NativeFileSystem fs;
    const FolderVisit visit(fs, dir);
    // Three rounds of alternating file and folder listings check that every listing during the
    // visit gives the full result, whatever was listed before it.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(sorted(fs.listNames(dir, FileSystem::EntryKind::Files).value()), files);
        EXPECT_EQ(sorted(fs.listNames(dir, FileSystem::EntryKind::Folders).value()), folders);
    }
}

// A folder that may be entered but not read: its listing fails as without a visit, while
// its entries can still be looked up. Root may read every folder, so only other users see it.
TEST(FolderVisit, FolderThatCannotBeReadStillAnswersForItsEntries) {
    // With an effective user id of 0 the listing would succeed, and the expected failure could not
    // be observed.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may read every folder; run as an unprivileged user "
                        "(tests/run-unprivileged.sh)";
    }
    FileTree tree;
    const QString file = tree.file("dir/a.pdf");
    const QString dir = tree.path("dir/");
    // With only the owner's execute right, entries can be reached by full path but the folder
    // cannot be listed.
    QFile::setPermissions(tree.path("dir"), QFile::ExeOwner);
    NativeFileSystem fs;
    {
        const FolderVisit visit(fs, dir);
        const FolderListing listing = fs.listNames(dir, FileSystem::EntryKind::Files);
        EXPECT_FALSE(listing.ok()) << "the listing must fail";
        // Guarded so that failure() is not read from a listing that succeeded.
        if (!listing.ok()) {
            EXPECT_EQ(listing.failure().code, SystemError::AccessDenied);
            EXPECT_EQ(listing.failure().reason, systemErrorText(EACCES));
        }
        EXPECT_TRUE(fs.isExistingFile(file));
        // The read-only bit is masked because it depends on the user's rights; what remains of a
        // plain file's word is Archive alone.
        EXPECT_EQ(fs.attributes(file) & ~FileAttribute::ReadOnly, FileAttribute::Archive);
    }
    // Read and write rights come back after the visit has ended; without them the owner could not
    // delete the folder's contents afterwards.
    QFile::setPermissions(tree.path("dir"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(listFolderFiles, NamesThatAreNoValidTextAreLeftOut) {
    FileTree tree;
    tree.file("good.pdf");
    const UndecodableFile undecodable(tree.path());
    ASSERT_TRUE(undecodable.made());
    // The undecodable name is left out both without a visit and, through fs, during one; the visit
    // is opened with the trailing slash added here.
    EXPECT_EQ(listFolderFiles(tree.path(), "*.pdf"), QStringList({"good.pdf"}));
    NativeFileSystem fs;
    const FolderVisit visit(fs, tree.path() + u'/');
    EXPECT_EQ(listFolderFiles(tree.path(), "*.pdf", fs), QStringList({"good.pdf"}));
}
#endif

TEST(attributeWord, DerivesTheWordFromTypeNameAndLinks) {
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
    // The expected words differ by fixed amounts in the table: a leading dot adds 2 (32 to 34, 16
    // to 18) and a link adds 1024 to its target's word (32 to 1056, 16 to 1040), while a hidden
    // link takes its 2 from its own name (1058).
    for (const auto& c : cases) {
        EXPECT_EQ(attributeWord(tree.path(c.relative)) & ~FileAttribute::ReadOnly, c.word)
            << c.relative;
    }
    // A trailing slash on a folder's path gives the same word as without it.
    EXPECT_EQ(attributeWord(tree.path("folder/")) & ~FileAttribute::ReadOnly, 16);
    // Compared unmasked, because masking the read-only bit out of -1 would change the value.
    EXPECT_EQ(attributeWord(tree.path("missing")), -1);
}

TEST(listFolderFiles, ListsMatchingFilesOnly) {
    FileTree tree;
    tree.file("a.pdf");
    tree.file("SCAN.PDF");
    tree.file("notes.txt");
    tree.file("README");
    tree.file(".hidden");
    tree.file("sub/deeper.pdf");
    tree.folder("folder.pdf");
    tree.link("dangling.pdf", "gone.pdf");

    // The file in the subfolder, the folder named like a PDF and the dangling link are absent even
    // under "*.*"; the sorted order puts "." and capitals before lowercase.
    const QStringList all = {".hidden", "README", "SCAN.PDF", "a.pdf", "notes.txt"};
    EXPECT_EQ(sorted(listFolderFiles(tree.path(), "*.*")), all);
    // A trailing slash on the folder gives the same names.
    EXPECT_EQ(sorted(listFolderFiles(tree.path() + "/", "*.*")), all);
    EXPECT_EQ(sorted(listFolderFiles(tree.path(), "*.pdf")), QStringList({"SCAN.PDF", "a.pdf"}));
    EXPECT_EQ(listFolderFiles(tree.path(), "*.txt"), QStringList({"notes.txt"}));
    EXPECT_TRUE(listFolderFiles(tree.path(), "*.doc").isEmpty());
}

TEST(listFolderFiles, UnreadableOrMissingFolderGivesNoNamesButOtherFailuresPassOn) {
    FileTree tree;
    tree.file("locked/a.pdf");
    tree.file("broken/a.pdf");
    FakeFileSystem fs;
    // The fake forces a listing failure per folder path while the files really exist on disk.
    fs.listingFailures[tree.path("locked")] = SystemError::AccessDenied;
    fs.listingFailures[tree.path("broken")] = SystemError::DeviceError;

    // A folder that does not exist gives an empty list, just as AccessDenied does.
    EXPECT_TRUE(listFolderFiles(tree.path("missing"), "*.*", fs).isEmpty());
    EXPECT_TRUE(listFolderFiles(tree.path("locked"), "*.*", fs).isEmpty());
    // The DeviceError must come out of listFolderFiles as a RuntimeError; returning normally
    // reaches ADD_FAILURE.
    try {
        listFolderFiles(tree.path("broken"), "*.*", fs);
        ADD_FAILURE() << "a device failure must reach the caller";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, 57);
    }
}

// The file system says why a listing failed in its own terms; the reports show the failure
// numbers they have always shown for it.
TEST(listNames, FailuresComeTypedAndMapToTheReportedNumbers) {
    FileTree tree;
    tree.file("plain.pdf");
    NativeFileSystem fs;
    // A path that goes on below an existing file fails the same way as a missing folder: both come
    // back as NotFound.
    for (const QString& folder : {tree.path("missing/"), tree.path("plain.pdf/")}) {
        const FolderListing listing = fs.listNames(folder, FileSystem::EntryKind::Files);
        ASSERT_TRUE(!listing.ok()) << folder.toStdString();
        EXPECT_EQ(listing.failure().code, SystemError::NotFound);
        EXPECT_FALSE(listing.failure().reason.isEmpty());
    }
#ifndef Q_OS_WIN
    // Off Windows the reason must be exactly the system text for ENOENT, not just any non-empty
    // text.
    EXPECT_EQ(fs.listNames(tree.path("missing/"), FileSystem::EntryKind::Files).failure().reason,
              systemErrorText(ENOENT));
#endif
    EXPECT_TRUE(fs.listNames(tree.path(), FileSystem::EntryKind::Files).ok());

    // Only three failure kinds have a report number of their own; every other kind, Other
    // included, falls back to PathFileAccessError.
    const std::pair<SystemError, int> numbers[] = {
        {SystemError::AccessDenied, ErrorNumber::PermissionDenied},
        {SystemError::NotFound, ErrorNumber::PathNotFound},
        {SystemError::DeviceError, ErrorNumber::DeviceIoError},
        {SystemError::AlreadyExists, ErrorNumber::PathFileAccessError},
        {SystemError::Unsupported, ErrorNumber::PathFileAccessError},
        {SystemError::NotTrusted, ErrorNumber::PathFileAccessError},
        {SystemError::Other, ErrorNumber::PathFileAccessError},
    };
    for (const auto& [error, number] : numbers) {
        EXPECT_EQ(errorNumberFor(error), number) << number;
    }
}

TEST(hasInvalidChars, RefusesControlCharactersOnlyOnWindows) {
    // On Linux every character but "/" and NUL may be part of a folder's name.
#ifdef Q_OS_WIN
    const bool control = true;
#else
    const bool control = false;
#endif
    // Characters 0x7F to 0x9F are control characters, while 0xA0 is a no-break space; that row
    // checks where the refused range ends on Windows, and the empty row shows an empty name is not
    // refused by this check.
    const struct {
        QString name;
        bool refused;
    } cases[] = {
        {"Reports 2021", false},
        {"", false},
        {"tab\there", control},
        {"line\nbreak", control},
        {QString("a") + QChar(0x01), control},
        {QString("del") + QChar(0x7F), control},
        {QString("c1 ") + QChar(0x96), control},
        {QString("c1 end ") + QChar(0x9F), control},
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
        EXPECT_EQ(hasInvalidChars(c.name), c.refused) << c.name.toStdString();
    }
}

}  // namespace
