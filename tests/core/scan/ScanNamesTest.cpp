// SPDX-License-Identifier: GPL-3.0-or-later
// Which names the file tests and folder scans take on Linux, and what a scan tells about
// entries it has to leave out.

#include "core/report/ErrorReport.h"
#include "core/scan/FileTests.h"
#include "core/scan/FolderScan.h"

#include "support/FakeFileSystem.h"
#include "support/FileTree.h"
#include "support/OverlongPath.h"
#include "support/QtPrinters.h"
#include "support/RecordingReporter.h"
#include "support/Sorted.h"
#include "support/UndecodableFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks which names fileExists, hasInvalidChars, listFolderFiles and the folder scan take on
// Linux, and the messages a scan gives for entries it leaves out. scanFolder runs
// addFolderTreeFiles over a real tree with a FakeFileSystem and collects the rows, plus the
// skipped-entry messages when tellSkipped is set. Any report to the reporter fails the test. The
// trees hold wildcard and control characters, a named pipe, links, an undecodable file and folder,
// and a path longer than the system allows.
struct ScanResult {
    QStringList rows;
    QStringList skipped;
};

// The folder scan of "Add All PDF File(s) In Folder"; `tellSkipped` as on the command line.
ScanResult scanFolder(const QString& folder, FileSystem& fs, bool tellSkipped,
                      const QString& pattern = QStringLiteral("*.pdf")) {
    ScanResult result;
    RecordingReporter reporter;
    ScanContext context{fs, reporter, [&](const QString& row) { result.rows << row; }, {}};
    if (tellSkipped) {
        // Without this callback the scan leaves entries out without a word, as in the window.
        context.skipped = [&](const SkippedEntry& entry) { result.skipped << entry.message(); };
    }
    ReportingProcedure proc(reporter, QString());
    addFolderTreeFiles(folder, pattern, context, proc);
    // Leaving entries out must never count as a failure report.
    EXPECT_TRUE(reporter.entries.empty());
    return result;
}

}  // namespace

TEST(ScanNames, WildcardAndControlCharactersAreOrdinaryCharactersOfNames) {
    FileTree tree;
    const QStringList files = {"q?.pdf",         "star*.pdf",       "sub?q/a.pdf",
                               "sub*star/b.pdf", "tab\there/c.pdf", "new\nline/d.pdf",
                               "plain/e.pdf"};
    for (const QString& file : files) {
        tree.file(file, "%PDF");
    }
    // The rules that stay: names beginning with "~" and hidden files are left out.
    tree.file("~lock.pdf", "%PDF");
    tree.file(".hidden.pdf", "%PDF");

    for (const QString& file : files) {
        EXPECT_TRUE(fileExists(tree.path(file))) << file.toStdString();
    }
    EXPECT_FALSE(fileExists(tree.path("*.pdf")));  // no such name
    for (const char* name : {"sub?q", "sub*star", "tab\there", "new\nline"}) {
        EXPECT_FALSE(hasInvalidChars(QString::fromUtf8(name))) << name;
    }
    // listFolderFiles, unlike the scan, keeps the "~" and hidden names; the folders with wildcard
    // names are not listed as files.
    EXPECT_EQ(sorted(listFolderFiles(tree.path(), "*.pdf")),
              sorted({"q?.pdf", "star*.pdf", "~lock.pdf", ".hidden.pdf"}));

    FakeFileSystem fs;
    // The scan enters the folders with "?", "*", a tab and a newline in their names, and leaves
    // out ~lock.pdf and .hidden.pdf.
    EXPECT_EQ(sorted(scanFolder(tree.path(), fs, false).rows), sorted(tree.paths(files)));
}

TEST(ScanNames, OnlyRegularFilesAreFilesToTheScan) {
    FileTree tree;
    tree.file("a.pdf", "%PDF");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("fifo.pdf")).constData(), 0600), 0);
    tree.link("link.pdf", "a.pdf");
    tree.link("fifolink.pdf", "fifo.pdf");

    EXPECT_FALSE(fileExists(tree.path("fifo.pdf")));
    EXPECT_FALSE(fileExists(tree.path("fifolink.pdf")));
    // A device node is not a regular file either.
    EXPECT_FALSE(fileExists(QStringLiteral("/dev/null")));
    EXPECT_TRUE(fileExists(tree.path("link.pdf")));

    FakeFileSystem fs;
    const ScanResult window = scanFolder(tree.path(), fs, false);
    EXPECT_EQ(sorted(window.rows), tree.paths({"a.pdf", "link.pdf"}));
    // Both runs add the same rows; only the console run gets a message for each entry left out.
    const ScanResult console = scanFolder(tree.path(), fs, true);
    EXPECT_EQ(sorted(console.rows), tree.paths({"a.pdf", "link.pdf"}));
    EXPECT_EQ(sorted(console.skipped),
              QStringList({"skipped file " + tree.path("fifo.pdf") + ": not a regular file",
                           "skipped file " + tree.path("fifolink.pdf") + ": not a regular file"}));
}

TEST(ScanNames, WhatTheScanLeavesOutIsToldWithItsReason) {
    FileTree tree;
    tree.file("good.pdf", "%PDF");
    tree.file("locked/inside.pdf", "%PDF");
    tree.file("locked/below/deeper.pdf", "%PDF");
    const UndecodableFile undecodable(tree.path());
    ASSERT_TRUE(undecodable.made());
    // A folder whose name bytes are not valid UTF-8, created directly from those bytes.
    const QByteArray badFolder = QFile::encodeName(tree.path()) + "/dir\xfe";
    ASSERT_EQ(::mkdir(badFolder.constData(), 0755), 0);
    tree.folder("long");
    const OverlongPath deep(tree.path("long"));
    ASSERT_TRUE(deep.made());

    FakeFileSystem fs;
    fs.listingFailures.insert(tree.path("locked"), SystemError::AccessDenied);
    // Undecodable bytes show as U+FFFD in the messages.
    const QChar bad(QChar::ReplacementCharacter);

    const ScanResult console = scanFolder(tree.path(), fs, true);
    EXPECT_EQ(console.rows, tree.paths({"good.pdf"}));
    const QStringList expected = {
        "cannot read folder " + tree.path("locked") + ": Permission denied",
        "skipped file " + tree.path("bad") + bad +
            ".pdf: the file name is not valid UTF-8; "
            "rename it",
        "cannot read folder " + tree.path("dir") + bad +
            ": the folder name is not valid UTF-8; rename it",
    };
    // Checked with contains, because the order of the messages follows the listing.
    for (const QString& message : expected) {
        EXPECT_TRUE(console.skipped.contains(message))
            << message.toStdString() << "\n in " << console.skipped.join('\n').toStdString();
    }
    // The overlong path is named by the folder where the scan had to stop.
    const bool namesDeep =
        std::any_of(console.skipped.begin(), console.skipped.end(), [&](const QString& message) {
            return message.startsWith("cannot read folder " + tree.path("long/")) &&
                   message.endsWith(": the path is longer than the system allows");
        });
    EXPECT_TRUE(namesDeep) << console.skipped.join('\n').toStdString();
    // The three expected messages plus the one for the overlong path, and nothing else.
    EXPECT_EQ(console.skipped.size(), expected.size() + 1);

    // The window's scan leaves the same entries out without a word.
    EXPECT_EQ(scanFolder(tree.path(), fs, false).rows, console.rows);

    ::rmdir(badFolder.constData());
}
