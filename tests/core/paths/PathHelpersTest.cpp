// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths/PathHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One input path and the string the helper must return for it.
struct Case {
    const char* input;
    const char* expected;
};

// Under Windows style only a backslash separates, so C:/Docs/a.pdf is one whole name.
// folderFromPath keeps the trailing separator and gives an empty string when there is none.
// collapseDoubledSeparators turns each adjacent pair of backslashes into one, so four become two
// and three become two. A leading run is kept or made two long for a network path: one leading
// backslash is doubled and three become two.
TEST(PathHelpers, WindowsStyle) {
    const PathStyle w = PathStyle::Windows;
    for (const Case& c : {Case{"C:\\Docs\\a.pdf", "a.pdf"}, Case{"C:\\Docs\\", ""},
                          Case{"file.pdf", "file.pdf"}, Case{"C:/Docs/a.pdf", "C:/Docs/a.pdf"}}) {
        EXPECT_EQ(fileNameFromPath(c.input, w), c.expected) << c.input;
    }
    for (const Case& c :
         {Case{"C:\\Docs\\a.pdf", "C:\\Docs\\"}, Case{"C:\\a.pdf", "C:\\"}, Case{"a.pdf", ""},
          Case{"\\\\server\\share\\a.pdf", "\\\\server\\share\\"}}) {
        EXPECT_EQ(folderFromPath(c.input, w), c.expected) << c.input;
    }
    for (const Case& c :
         {Case{"C:\\Out\\\\a.djvu", "C:\\Out\\a.djvu"}, Case{"C:\\\\\\a", "C:\\\\a"},
          Case{"a\\\\\\\\b", "a\\\\b"}, Case{"\\\\\\x", "\\\\x"}, Case{"\\x", "\\\\x"},
          Case{"\\\\server\\share\\\\a.djvu", "\\\\server\\share\\a.djvu"},
          Case{"\\\\\\\\", "\\\\"}, Case{"", ""}}) {
        EXPECT_EQ(collapseDoubledSeparators(c.input, w), c.expected) << c.input;
    }
}

// Under Posix style a leading double slash is halved like any other run, for example //home
// becomes /home and three slashes become two. Backslashes are left alone.
TEST(PathHelpers, PosixStyleCollapsesALeadingRunLikeAnyOther) {
    const PathStyle p = PathStyle::Posix;
    for (const Case& c : {Case{"//home/a.pdf", "/home/a.pdf"}, Case{"/out//a.djvu", "/out/a.djvu"},
                          Case{"/a///b", "/a//b"}, Case{"a\\\\b", "a\\\\b"}, Case{"", ""}}) {
        EXPECT_EQ(collapseDoubledSeparators(c.input, p), c.expected) << c.input;
    }
    EXPECT_EQ(fileNameFromPath("/d/a.b.pdf", p), "a.b.pdf");
    EXPECT_EQ(folderFromPath("/d/a.pdf", p), "/d/");
    EXPECT_EQ(folderFromPath("/a.pdf", p), "/");
}

// Everything from the last dot on is dropped: a.b.c gives a.b and a trailing dot leaves a. A name
// whose only dot is its first character, such as .pdf, is kept whole.
TEST(PathHelpers, removeFileExtension) {
    for (const Case& c : {Case{"", ""}, Case{".pdf", ".pdf"}, Case{"a.", "a"}, Case{"a.b.c", "a.b"},
                          Case{"README", "README"}, Case{"a.b.pdf", "a.b"}}) {
        EXPECT_EQ(removeFileExtension(c.input), c.expected) << c.input;
    }
}

// 40000 characters is above 32767, the largest signed 16-bit value, so any length held in 16 bits
// would wrap. Both helpers must still return the full folder and stem.
TEST(PathHelpers, LongPathsDoNotOverflow) {
    const QString longFolder = "/" + QString(40000, u'x') + "/";
    EXPECT_EQ(folderFromPath(longFolder + "a.pdf", PathStyle::Posix), longFolder);
    EXPECT_EQ(removeFileExtension(QString(40000, u'y') + ".pdf"), QString(40000, u'y'));
}

// True for an existing folder with or without a trailing slash. False for a regular file, for a
// missing entry and for the empty string.
TEST(PathHelpers, folderExists) {
    QTemporaryDir dir;
    QFile file(dir.path() + "/f.txt");
    // Opening for writing creates f.txt, so the file case tests a real file rather than a missing
    // path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(folderExists(dir.path()));
    EXPECT_TRUE(folderExists(dir.path() + "/"));
    EXPECT_FALSE(folderExists(dir.path() + "/f.txt"));
    EXPECT_FALSE(folderExists(dir.path() + "/missing"));
    EXPECT_FALSE(folderExists(""));
}

}  // namespace
