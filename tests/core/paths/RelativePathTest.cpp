// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths/RelativePath.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

// Both paths are normalised first, removing doubled slashes, . and .., and a relative folder is
// resolved against the current folder. An empty folder stands for the current one. Being below the
// folder is judged by whole names, so archive2 is not below archive. A path not strictly below the
// folder, including the folder itself, yields only its last name.
TEST(RelativePath, PathBelowTheFolderWithForwardSlashes) {
    struct Case {
        QString folder;
        QString path;
        QString expected;
    };
    const QString cwd = QDir::currentPath();
    const QList<Case> cases = {
        {"/data/archive", "/data/archive/2019/a.pdf", "2019/a.pdf"},
        {"/data/archive/", "/data/archive/a.pdf", "a.pdf"},
        {"/data//archive", "/data/archive//x/a.pdf", "x/a.pdf"},
        {"/data/./archive", "/data/archive/x/../y/a.pdf", "y/a.pdf"},
        {"/", "/a/b.pdf", "a/b.pdf"},
        {"archive", "archive/x/a.pdf", "x/a.pdf"},
        {"archive", cwd + "/archive/x/a.pdf", "x/a.pdf"},
        {".", "a.pdf", "a.pdf"},
        {"", "sub/a.pdf", "sub/a.pdf"},
        // Not below the folder: the name alone.
        {"/data/archive", "/data/archive2/a.pdf", "a.pdf"},
        {"/data/archive", "/elsewhere/b.pdf", "b.pdf"},
        {"/data/archive", "/data/archive", "archive"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relativePathUnder(c.folder, c.path), c.expected)
            << c.folder.toStdString() << " | " << c.path.toStdString();
    }
}

TEST(RelativePath, ScanOrderPutsAFoldersFilesBeforeItsSubFoldersAndIsTotal) {
    const QStringList expected = {
        "B.pdf",     "a b.pdf",   "a.pdf",       "a0.pdf",      "z.pdf",
        "a/x.pdf",   "a/y.pdf",   "a b/x.pdf",   "a-b/x.pdf",   "b/a.pdf",
        "a/b/x.pdf", "a/c/x.pdf", "a-b/a/x.pdf", "a/b/c/x.pdf", "é/ü/ß/x.pdf",
    };
    QStringList shuffled = expected;
    for (int round = 0; round < 20; ++round) {
        // Twenty random shuffles must all sort back to the same list, which holds only if the
        // comparison is a total order.
        std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
        std::sort(shuffled.begin(), shuffled.end(), comesFirstInScan);
        EXPECT_EQ(shuffled, expected);
    }
    for (const QString& path : expected) {
        // A strict weak ordering must be irreflexive, or std::sort may misbehave.
        EXPECT_FALSE(comesFirstInScan(path, path)) << path.toStdString();
    }
}
