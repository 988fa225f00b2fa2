// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths/OutputPath.h"
#include "core/paths/PathIdentity.h"
#include "core/results/OutputClaims.h"

#include "support/FakeConverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

// One row of the composition table: the path style, the output folder, the source path, and the
// exact path the composer must return for them.
struct PathCase {
    PathStyle style;
    QString folder;  // empty: beside the source
    QString source;
    QString expected;
};

}  // namespace

// The rows pin these rules. A trailing separator on the folder is optional. Only the last dot of
// the file name starts the extension, and it is replaced by .djvu whatever its case. A name
// without a dot, or one that is only a leading-dot name such as .pdf, gets .djvu appended. Dots in
// folder names never count. Under Posix a backslash is an ordinary name character. Example: source
// C:\Docs\Annual.Report.pdf with folder D:\Out gives D:\Out\Annual.Report.djvu.
TEST(OutputPath, ComposesFolderNameAndExtensionInBothStyles) {
    const auto W = PathStyle::Windows;
    const auto P = PathStyle::Posix;
    const std::vector<PathCase> cases = {
        {W, "D:\\Out\\", "C:\\Docs\\Annual.Report.pdf", "D:\\Out\\Annual.Report.djvu"},
        {W, "D:\\Out", "C:\\Docs\\Annual.Report.pdf", "D:\\Out\\Annual.Report.djvu"},
        {W, "", "C:\\Docs\\Annual.Report.pdf", "C:\\Docs\\Annual.Report.djvu"},
        {W, "", "\\\\server\\share\\a.pdf", "\\\\server\\share\\a.djvu"},
        {W, "\\\\server\\out\\", "C:\\a.pdf", "\\\\server\\out\\a.djvu"},
        {W, "", "C:\\a.b.pdf", "C:\\a.b.djvu"},
        {W, "", "C:\\my.docs\\README", "C:\\my.docs\\README.djvu"},
        {W, "", "C:\\Docs\\.pdf", "C:\\Docs\\.pdf.djvu"},
        {W, "D:\\Out\\", "C:\\Docs\\scan.PDF", "D:\\Out\\scan.djvu"},
        {P, "/out/", "/docs/a.b.pdf", "/out/a.b.djvu"},
        {P, "/out", "/docs/a.b.pdf", "/out/a.b.djvu"},
        {P, "", "/docs/README", "/docs/README.djvu"},
        {P, "", "/docs/.pdf", "/docs/.pdf.djvu"},
        {P, "", "/my.docs/x", "/my.docs/x.djvu"},
        {P, "", "/docs/a\\b.pdf", "/docs/a\\b.djvu"},
        {P, "", "/a.pdf", "/a.djvu"},
        {P, "", "a.pdf", "a.djvu"},
        {P, "/out/", "a.pdf", "/out/a.djvu"},
    };
    // An empty folder selects the beside-source composer; any other folder is joined by
    // outputPathInFolder, with or without its trailing separator.
    for (const PathCase& c : cases) {
        const QString actual = c.folder.isEmpty() ? outputPathBesideSource(c.source, c.style)
                                                  : outputPathInFolder(c.folder, c.source, c.style);
        // The folder and source are streamed so that a failing expectation names its row.
        EXPECT_EQ(actual, c.expected) << c.folder.toStdString() << " | " << c.source.toStdString();
    }
}

// Builds a real tree in a temporary folder that is removed with the fixture. It holds out/ with
// out/sub, other/, the files out/a.djvu and out/b.djvu, a symbolic link outlink to out, a symbolic
// link alink.djvu to out/a.djvu, and a hard link hard.djvu to out/a.djvu.
class PathsOnDisk : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failing in SetUp ends the test before its body runs, so no case works on a
        // half-built tree.
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        ASSERT_TRUE(QDir(root).mkpath("out/sub"));
        ASSERT_TRUE(QDir(root).mkpath("other"));
        ASSERT_TRUE(fake::writeFile(path("out/a.djvu"), "x"));
        ASSERT_TRUE(fake::writeFile(path("out/b.djvu"), "x"));
        // On Unix QFile::link makes a symbolic link; the link name is the second argument.
        ASSERT_TRUE(QFile::link(path("out"), path("outlink")));
        ASSERT_TRUE(QFile::link(path("out/a.djvu"), path("alink.djvu")));
        // POSIX link() makes a second directory entry for the same inode and returns 0 on success.
        // encodeName gives the path in the local 8-bit encoding that the C call expects.
        ASSERT_EQ(::link(QFile::encodeName(path("out/a.djvu")).constData(),
                         QFile::encodeName(path("hard.djvu")).constData()),
                  0);
    }
    // Joins with a forward slash; root holds no trailing slash, since it comes from
    // QTemporaryDir::path().
    QString path(const QString& relative) const { return root + "/" + relative; }

    QTemporaryDir dir;
    QString root;
};

// Two paths name the same file after dots, doubled folders and symbolic links are resolved, and a
// hard link counts as the same file. A file that does not exist yet is compared through its
// folder, so out/new.djvu matches outlink/./new.djvu. The comparison is case-sensitive here
// (out/A.djvu is another file), and two empty paths are never the same.
TEST_F(PathsOnDisk, SameFileAfterResolvingDotsAndLinks) {
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {"out/a.djvu", "out/a.djvu", true},
        {"out/a.djvu", "out/./a.djvu", true},
        {"out/a.djvu", "out/sub/../a.djvu", true},
        {"out/a.djvu", "outlink/a.djvu", true},
        {"out/a.djvu", "alink.djvu", true},
        {"out/a.djvu", "hard.djvu", true},
        {"out/a.djvu", "out/b.djvu", false},
        {"out/new.djvu", "outlink/./new.djvu", true},  // neither exists yet
        {"out/new.djvu", "other/new.djvu", false},
        {"out/a.djvu", "out/A.djvu", false},
    };
    for (const auto& [a, b, same] : cases) {
        EXPECT_EQ(isSameFile(path(a), path(b)), same)
            << a.toStdString() << " vs " << b.toStdString();
    }
    EXPECT_FALSE(isSameFile("", ""));
}

// The first claim of a path returns it unchanged. A later claim of the same file gets the lowest
// free " (n)" from 2 upward, inserted before the last extension. Example, second case: "a (2)" is
// claimed first, so the third row's "a" skips 2 and gets "a (3)". The numbered path keeps that
// row's own spelling of the folder, such as out/./ or outlink/.
TEST_F(PathsOnDisk, ClaimsNumberLaterRowsWithTheSameOutput) {
    struct Case {
        QStringList wanted;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {{"out/a.djvu", "out/a.djvu", "out/a.djvu"},
         {"out/a.djvu", "out/a (2).djvu", "out/a (3).djvu"}},
        {{"out/a (2).djvu", "out/a.djvu", "out/a.djvu"},
         {"out/a (2).djvu", "out/a.djvu", "out/a (3).djvu"}},
        {{"out/x.djvu", "out/./x.djvu", "outlink/x.djvu"},
         {"out/x.djvu", "out/./x (2).djvu", "outlink/x (3).djvu"}},
        {{"out/x.djvu", "other/x.djvu", "out/y.djvu"},
         {"out/x.djvu", "other/x.djvu", "out/y.djvu"}},
        {{"out/.pdf.djvu", "out/.pdf.djvu"}, {"out/.pdf.djvu", "out/.pdf (2).djvu"}},
    };
    for (const Case& c : cases) {
        // A fresh claim set for each case, so names claimed by one case never number another.
        OutputClaims claims;
        for (int i = 0; i < c.wanted.size(); ++i) {
            EXPECT_EQ(claims.claim(path(c.wanted[i])), path(c.expected[i]))
                << c.wanted.join(", ").toStdString() << " row " << i;
        }
    }
}

TEST_F(PathsOnDisk, ClaimsIgnoreFilesOfEarlierRunsAndStartOverWhenCleared) {
    OutputClaims claims;
    EXPECT_EQ(claims.claim(path("out/a.djvu")), path("out/a.djvu"));  // exists on disk
    EXPECT_TRUE(claims.isClaimed(path("outlink/a.djvu")));
    EXPECT_FALSE(claims.isClaimed(path("out/b.djvu")));
    claims.clear();
    EXPECT_EQ(claims.claim(path("out/a.djvu")), path("out/a.djvu"));
}
