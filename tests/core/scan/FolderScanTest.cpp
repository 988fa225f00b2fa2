// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"
#include "core/scan/FolderScan.h"
#include "support/FakeFileSystem.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"
#include "support/RecordingReporter.h"
#include "support/Sorted.h"
#include "support/UndecodableFile.h"

#include <gtest/gtest.h>

namespace {

// Checks addFolderTreeFiles and collectSubFolders over a real FileTree read through
// FakeFileSystem, whose per-path maps force attribute words, listing failures, roots and listing
// order. Each test runs once with rows added one by one and once with a per-folder callback that
// also records each batch, and must give the same rows both ways. A scan is started from a
// ReportingProcedure named by kCaller, and failures are read back from RecordingReporter as texts
// built by errorReportText. The expected location thus tells whether a failure was charged to the
// caller or to the scan's own procedure, kScan.
const QString kCaller = QStringLiteral("in Velquist2021/08/31.Form1.PushButton4_Click ");
const QString kScan = QStringLiteral("in Quillary2021/08/31.AddFolder.GetSubDirectories2016 ");

// Every scan test runs twice: with rows added one by one, and with rows handed over per
// folder as the window does it. The rows must be the same.
class FolderScanTest : public ::testing::TestWithParam<bool> {
protected:
    FileTree tree;
    FakeFileSystem fs;
    RecordingReporter reporter;
    // Every row the scan adds, in order, whichever way it arrives.
    QStringList rows;
    // Filled only in the per-folder run, with one entry per list handed over.
    QList<QStringList> batches;
    int yields = 0;
    // The per-folder callback is null in the one-by-one run; when set, it appends to rows and
    // records the batch, so tests check rows the same way in both runs.
    ScanContext context{
        fs, reporter, [this](const QString& row) { rows << row; }, [this] { ++yields; },
        perFolder() ? std::function<void(const QStringList&)>([this](const QStringList& more) {
            rows << more;
            batches << more;
        })
                    : nullptr};

    static bool perFolder() { return GetParam(); }

    // rows is a member that keeps growing, so a second scan in one test returns the rows of both;
    // tests clear it when they need a fresh result.
    QStringList scan(const QString& folder, const QString& pattern = QStringLiteral("*.*")) {
        ReportingProcedure caller(reporter, kCaller);
        addFolderTreeFiles(folder, pattern, context, caller);
        return rows;
    }

    // Seeds the list with the folder plus a slash and lets collectSubFolders append the folders
    // below it in place.
    QStringList collection(const QString& folder) {
        QStringList folders{folder + u'/'};
        collectSubFolders(folders, true, context);
        return folders;
    }

    QString report(const QString& description, const QString& location, int line) {
        return errorReportText(description, location, line);
    }
};

TEST_P(FolderScanTest, StarAnswerAddsEveryFileWithSubFolderRowsAfterTheFolders) {
    tree.file("a.pdf");
    tree.file("b.txt");
    tree.file("sub/c.doc");

    const QStringList added = scan(tree.path());

    // The two files of the top folder may come in any order, so they are sorted; the subfolder's
    // row must come after both.
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(sorted(added.mid(0, 2)), tree.paths({"a.pdf", "b.txt"}));
    EXPECT_EQ(added[2], tree.path("sub/c.doc"));
    EXPECT_TRUE(reporter.entries.empty());
}

TEST_P(FolderScanTest, ExtensionPatternSkipsTildeNamesAndPlainHiddenFiles) {
    tree.file("a.pdf");
    tree.file("SCAN.PDF");
    tree.file("notes.txt");
    tree.file("~temp.pdf");
    tree.file(".hidden.pdf");  // hidden + archive: 34
    tree.file(".locked.pdf");
    tree.file("sub/~lock.pdf");
    tree.file("sub/b.Pdf");
    // The fake word overrides the real one; with read-only set the file is no longer plain hidden
    // and is scanned, unlike .hidden.pdf.
    fs.attributeWords[tree.path(".locked.pdf")] = 35;  // hidden, archive and read-only

    // Names starting with "~" are left out at every level, and the extension is compared without
    // case (sub/b.Pdf).
    EXPECT_EQ(sorted(scan(tree.path(), "*.pdf")),
              tree.paths({".locked.pdf", "SCAN.PDF", "a.pdf", "sub/b.Pdf"}));
}

TEST_P(FolderScanTest, FoldersAndRowsComeLevelByLevel) {
    // The exact orders expected below rely on sortedListings.
    fs.sortedListings = true;
    for (const char* file : {"r.pdf", "A/a.pdf", "B/b.pdf", "A/A1/a1.pdf", "A/A2/a2.pdf",
                             "B/B1/b1.pdf", "A/A1/X/x.pdf"}) {
        tree.file(file);
    }

    // All folders of one depth come before any of the next: A/ and B/ before A/A1/, and A/A1/X/
    // last.
    EXPECT_EQ(collection(tree.path()),
              QStringList{tree.path() + u'/'} +
                  tree.paths({"A/", "B/", "A/A1/", "A/A2/", "B/B1/", "A/A1/X/"}));
    EXPECT_EQ(scan(tree.path()), tree.paths({"r.pdf", "A/a.pdf", "B/b.pdf", "A/A1/a1.pdf",
                                             "A/A2/a2.pdf", "B/B1/b1.pdf", "A/A1/X/x.pdf"}));
    EXPECT_GE(yields, 8) << "the window must get a chance to run for every folder";
}

TEST_P(FolderScanTest, HiddenSystemFoldersAreNeitherListedNorEntered) {
    // 1046 is 22 plus 1024, so the folder is refused both with the plain word and with the 1024
    // bit added.
    for (int word : {22, 1046}) {
        SCOPED_TRACE(word);
        FileTree local;
        local.file("keep.pdf");
        local.file("RECYCLER/gone.pdf");
        local.file("RECYCLER/deeper/gone.pdf");
        // A separate tree and fake for each word, so the first round's override cannot affect the
        // second.
        FakeFileSystem words;
        words.attributeWords[local.path("RECYCLER")] = word;
        QStringList added;
        const auto addRow = [&](const QString& row) { added << row; };
        // A context of its own, with no yield callback, because the words fake replaces the
        // fixture's.
        ScanContext own{words,
                        reporter,
                        addRow,
                        {},
                        perFolder() ? std::function<void(const QStringList&)>(
                                          [&](const QStringList& more) { added << more; })
                                    : nullptr};
        ReportingProcedure caller(reporter, kCaller);
        addFolderTreeFiles(local.path(), "*.*", own, caller);
        EXPECT_EQ(added, local.paths({"keep.pdf"}));
    }
    EXPECT_TRUE(reporter.entries.empty());
}

TEST_P(FolderScanTest, HiddenSystemStartFolderListsOwnFilesAndIsEnteredOnlyAsRoot) {
    tree.file("own.pdf");
    tree.file("sub/below.pdf");
    fs.attributeWords[tree.path()] = 22;

    EXPECT_EQ(scan(tree.path()), tree.paths({"own.pdf"}));

    rows.clear();
    // Once the start folder is among the roots, its hidden-system word no longer keeps the scan
    // out of its subfolders.
    fs.roots.insert(tree.path());
    EXPECT_EQ(scan(tree.path()), tree.paths({"own.pdf", "sub/below.pdf"}));
}

TEST_P(FolderScanTest, UnlistableSubFoldersDisappearSilently) {
    fs.sortedListings = true;
    for (const char* file : {"r.pdf", "s1/a.pdf", "s1/deep/a.pdf", "s2/b.pdf", "s2/deep/b.pdf",
                             "s2/ok/e.pdf", "s3/c.pdf", "s4/d.pdf", "s4/deep/d.pdf"}) {
        tree.file(file);
    }
    // AccessDenied and NotFound both drop a folder and everything below it without a report; s2
    // stays but loses s2/deep, while s2/ok is kept.
    fs.listingFailures[tree.path("s1")] = SystemError::AccessDenied;
    fs.listingFailures[tree.path("s3")] = SystemError::AccessDenied;
    fs.listingFailures[tree.path("s4")] = SystemError::NotFound;
    fs.listingFailures[tree.path("s2/deep")] = SystemError::AccessDenied;

    EXPECT_EQ(collection(tree.path()),
              QStringList({tree.path() + u'/', tree.path("s2/"), tree.path("s2/ok/")}));
    EXPECT_EQ(scan(tree.path()), tree.paths({"r.pdf", "s2/b.pdf", "s2/ok/e.pdf"}));
    EXPECT_TRUE(reporter.entries.empty());
}

TEST_P(FolderScanTest, UnlistableChosenFolderAddsNothingAndSaysNothing) {
    tree.file("a.pdf");
    tree.file("sub/b.pdf");
    fs.listingFailures[tree.path()] = SystemError::AccessDenied;

    EXPECT_TRUE(scan(tree.path()).isEmpty());
    EXPECT_TRUE(reporter.entries.empty());
}

TEST_P(FolderScanTest, OtherListingFailureIsReportedOnlyWhenTheFilesAreListed) {
    fs.sortedListings = true;
    tree.file("a/a.pdf");
    tree.file("b/b.pdf");
    tree.file("c/c.pdf");
    fs.listingFailures[tree.path("b")] = SystemError::DeviceError;

    // Only b is lost; the scan goes on to c.
    EXPECT_EQ(scan(tree.path()), tree.paths({"a/a.pdf", "c/c.pdf"}));
    // The DeviceError is reported once, under the caller's location.
    EXPECT_EQ(reporter.reportTexts(), QStringList({report("Device I/O error", kCaller, 122)}));
}

TEST_P(FolderScanTest, ScanFailuresOutsideTheListingAreReportedAndTheScanGoesOn) {
    tree.file("x/x.pdf");
    tree.file("x/y/y.pdf");
    // A word of -1 for x makes the scan report "Path not found" twice under its own location, yet
    // x and its subfolder are still scanned.
    fs.attributeWords[tree.path("x")] = -1;

    EXPECT_EQ(scan(tree.path()), tree.paths({"x/x.pdf", "x/y/y.pdf"}));
    EXPECT_EQ(reporter.reportTexts(), QStringList({report("Path not found", kScan, 112),
                                                   report("Path not found", kScan, 158)}));
}

TEST_P(FolderScanTest, LinksBackUpTheTreeDoNotAddFilesAgain) {
    tree.file("r.pdf");
    tree.file("a/a.pdf");
    tree.file("a/b/b.pdf");
    // Links lead back to the root, from a/b to a, and from a/b to itself; none of them may make a
    // file appear twice.
    tree.link("a/to-root", "");
    tree.link("a/b/to-a", "a");
    tree.link("a/b/to-b", "a/b");

    const QStringList added = scan(tree.path());

    EXPECT_EQ(sorted(added), tree.paths({"a/a.pdf", "a/b/b.pdf", "r.pdf"}));
}

TEST_P(FolderScanTest, NamesBeyondTheWesternCodePageAreScanned) {
    tree.file(QString::fromUtf8("Документы/отчёт.pdf"));
    tree.file(QString::fromUtf8("Ελληνικά/σημείωση.pdf"));
    tree.file(QString::fromUtf8("日本/文書.pdf"));
    tree.file(QString::fromUtf8("en – dash/f.pdf"));
    tree.file(QString::fromUtf8("tab\tname/t.pdf"));
    tree.file(QString::fromUtf8("what?/q.pdf"));

    QStringList expected = {
        QString::fromUtf8("Документы/отчёт.pdf"), QString::fromUtf8("Ελληνικά/σημείωση.pdf"),
        QString::fromUtf8("日本/文書.pdf"), QString::fromUtf8("en – dash/f.pdf")};
#ifndef Q_OS_WIN
    // A tab or a "?" is a character of a folder's name like any other here.
    expected << QString::fromUtf8("tab\tname/t.pdf") << QString::fromUtf8("what?/q.pdf");
#endif
    // The pattern in capitals matches the lowercase ".pdf" names.
    EXPECT_EQ(sorted(scan(tree.path(), "*.PDF")), sorted(tree.paths(expected)));
}

TEST_P(FolderScanTest, SameFolderTwiceGivesEveryFileTwice) {
    tree.file("a.pdf");
    tree.file("sub/b.pdf");
    const QStringList once = scan(tree.path());
    ASSERT_EQ(once.size(), 2);

    // rows keeps growing across both scans, so the second call returns the rows of the two runs.
    EXPECT_EQ(scan(tree.path()), once + once);
}

TEST_P(FolderScanTest, DoubledSeparatorsAreCollapsedInRows) {
    tree.file("a.pdf");
    tree.file("sub/b.pdf");

    // The slash added to the folder must not give rows with a doubled separator.
    EXPECT_EQ(sorted(scan(tree.path() + u'/')), tree.paths({"a.pdf", "sub/b.pdf"}));
}

TEST_P(FolderScanTest, RowsAreHandedOverOncePerFolderThatHasAny) {
    fs.sortedListings = true;
    for (const char* file : {"r1.pdf", "r2.pdf", "notes.txt", "A/a.pdf", "A/~lock.pdf", "B/b.txt",
                             "A/A1/x.pdf", "A/A1/y.pdf"}) {
        tree.file(file);
    }

    EXPECT_EQ(scan(tree.path(), "*.pdf"),
              tree.paths({"r1.pdf", "r2.pdf", "A/a.pdf", "A/A1/x.pdf", "A/A1/y.pdf"}));
    // A batch is handed over only for folders with at least one row: the root, A and A/A1; B has
    // none, and A/~lock.pdf is left out.
    if (perFolder()) {
        EXPECT_EQ(batches,
                  QList<QStringList>({tree.paths({"r1.pdf", "r2.pdf"}), tree.paths({"A/a.pdf"}),
                                      tree.paths({"A/A1/x.pdf", "A/A1/y.pdf"})}));
    } else {
        EXPECT_TRUE(batches.isEmpty());
    }
}

TEST_P(FolderScanTest, NamesThatAreNoValidTextAreNotAdded) {
    tree.file("good.pdf");
    const UndecodableFile undecodable(tree.path());
    ASSERT_TRUE(undecodable.made());

    EXPECT_EQ(scan(tree.path()), tree.paths({"good.pdf"}));
}

// A file system whose plain-hidden test fails for one chosen file.
class FailingFileTest : public FakeFileSystem {
public:
    QString failing;

    // Raising here, while the scan tests A/b.pdf, puts the error in the middle of folder A.
    bool isPlainHiddenFile(const QString& path) override {
        if (clean(path) == failing) {
            raiseError(ErrorNumber::DeviceIoError);
        }
        return FakeFileSystem::isPlainHiddenFile(path);
    }
};

TEST_P(FolderScanTest, RowsAcceptedBeforeTheCallerStopsStayInTheList) {
    for (const char* file : {"r.pdf", "A/a.pdf", "A/b.pdf", "A/c.pdf", "B/d.pdf"}) {
        tree.file(file);
    }
    FailingFileTest failing;
    failing.sortedListings = true;
    failing.failing = tree.path("A/b.pdf");
    QStringList added;
    ScanContext own{failing,
                    reporter,
                    [&](const QString& row) { added << row; },
                    {},
                    perFolder() ? std::function<void(const QStringList&)>(
                                      [&](const QStringList& more) { added << more; })
                                : nullptr};
    ReportingProcedure caller(reporter, kCaller);
    // The handler returns true for the error, and the caller is expected to count as stopped
    // afterwards.
    caller.setSpecialHandler([](const RuntimeError&) { return true; });

    addFolderTreeFiles(tree.path(), "*.*", own, caller);

    EXPECT_TRUE(caller.stopped());
    // A/a.pdf was accepted before the failure at A/b.pdf and stays; A/c.pdf and B/d.pdf are not
    // added in either run.
    EXPECT_EQ(added, tree.paths({"r.pdf", "A/a.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderScanTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& rows) {
                             // Names the two runs in the test output after their parameter.
                             return std::string(rows.param ? "PerFolder" : "OneByOne");
                         });

}  // namespace
