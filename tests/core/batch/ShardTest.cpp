// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/Shard.h"
#include "core/paths/RelativePath.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Relative paths as a scanned archive has them: years, months, numbered scans, a few
// names outside ASCII.
QStringList archivePaths(int count) {
    // Builds count relative paths from the index i: the year is 1990 + i % 30, the month is i % 12
    // + 1 padded to two digits, and the scan number is i padded to five digits. Every index
    // divisible by 7 also gets the suffix " Übersicht". For example, i = 7 gives
    // "1997/08/scan-00007 Übersicht.pdf" and i = 0 gives "1990/01/scan-00000 Übersicht.pdf".
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QStringLiteral("%1/%2/scan-%3%4.pdf")
                     .arg(1990 + i % 30)
                     .arg(i % 12 + 1, 2, 10, QChar(u'0'))
                     .arg(i, 5, 10, QChar(u'0'))
                     .arg(i % 7 == 0 ? QStringLiteral(" Übersicht") : QString());
    }
    return paths;
}

}  // namespace

TEST(Shard, ParsesKOverNAndNothingElse) {
    struct Case {
        const char* text;
        int index;  // 0: refused
        int count;
    };
    // Only plain ASCII decimal digits in the form k/n with 1 <= k <= n are accepted, and leading
    // zeros are allowed ("007/10" is 7 of 10). Signs, spaces, a second slash, decimals, empty
    // sides, a backslash, a count too large for int and non-ASCII digits are all refused.
    const Case cases[] = {
        {"1/1", 1, 1},
        {"2/4", 2, 4},
        {"4/4", 4, 4},
        {"007/10", 7, 10},
        {"0/3", 0, 0},
        {"4/3", 0, 0},
        {"x", 0, 0},
        {"3", 0, 0},
        {"1/0", 0, 0},
        {"0/0", 0, 0},
        {"-1/3", 0, 0},
        {"1/-3", 0, 0},
        {"+1/3", 0, 0},
        {" 1/3", 0, 0},
        {"1/3 ", 0, 0},
        {"1 / 3", 0, 0},
        {"1/3/4", 0, 0},
        {"1.0/3", 0, 0},
        {"", 0, 0},
        {"/3", 0, 0},
        {"1/", 0, 0},
        {"1\\3", 0, 0},
        {"1/9999999999", 0, 0},
        {"٢/٣", 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<Shard> shard = Shard::parse(QString::fromUtf8(c.text));
        // Index 0 marks a refusal, and no accepted case can carry index 0 because "0/3" itself is
        // refused.
        if (c.index == 0) {
            EXPECT_FALSE(shard.has_value()) << c.text;
            continue;
        }
        // ASSERT ends this test before the empty optional could be dereferenced below.
        ASSERT_TRUE(shard.has_value()) << c.text;
        EXPECT_EQ(shard->index, c.index) << c.text;
        EXPECT_EQ(shard->count, c.count) << c.text;
    }
}

TEST(Shard, PartsAreDisjointCoverEveryFileAndAreNotEmpty) {
    const QStringList paths = archivePaths(2000);
    // Count 1 is included, so a single part must take every path.
    for (int count : {1, 2, 3, 4, 7, 16}) {
        // Slots are indexed by part number from 1 to count, so slot 0 stays unused and the vector
        // needs count + 1 entries.
        QVector<int> sizes(count + 1, 0);
        for (const QString& path : paths) {
            int takers = 0;
            for (int index = 1; index <= count; ++index) {
                // takes must agree with shardOf for every index: exactly one index of the count
                // may claim each path.
                takers += Shard{index, count}.takes(path) ? 1 : 0;
            }
            EXPECT_EQ(takers, 1) << path.toStdString() << " with " << count << " parts";
            const int part = shardOf(path, count);
            ASSERT_GE(part, 1);
            ASSERT_LE(part, count);
            ++sizes[part];
        }
        // Not a statistics test: only that no part is starved or swamped.
        const double mean = static_cast<double>(paths.size()) / count;
        for (int index = 1; index <= count; ++index) {
            EXPECT_GT(sizes[index], mean * 0.7) << index << "/" << count;
            EXPECT_LT(sizes[index], mean * 1.3) << index << "/" << count;
        }
    }
}

// The hash is part of the program's promise: machines running different builds of it
// must split a batch alike. FNV-1a of "a" and "foobar" are published test values.
TEST(Shard, TheHashIsSixtyFourBitFnv1aOfTheUtf8Path) {
    const quint64 fnvA = 0xaf63dc4c8601ec8cULL;
    const quint64 fnvFoobar = 0x85944171f73967e8ULL;
    // Expects the part to be the hash modulo count plus one, so parts are numbered from 1. Count
    // 1000 checks a modulus far above the small counts.
    for (int count : {2, 3, 4, 7, 1000}) {
        EXPECT_EQ(shardOf(QStringLiteral("a"), count), static_cast<int>(fnvA % count) + 1);
        EXPECT_EQ(shardOf(QStringLiteral("foobar"), count),
                  static_cast<int>(fnvFoobar % count) + 1);
    }
    // Fixed answers for a path with non-ASCII letters, spaces and a slash, so a change in encoding
    // or separator handling would change the part.
    EXPECT_EQ(shardOf(QStringLiteral("Jahrgang 1911/Übersicht ß.pdf"), 1000), 66);
    EXPECT_EQ(shardOf(QStringLiteral("2019/03/scan-0001.pdf"), 1000), 748);
}

TEST(Shard, AFileTakesTheSamePartWhereverTheTreeIsMounted) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The working directory is saved here and put back at the end, because the relative mount
    // "archive" has to resolve inside the temporary folder.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // The same archive under four spellings of its folder, as four machines may see it.
    const QStringList mounts = {QStringLiteral("/mnt/nas/archive"),
                                QStringLiteral("/srv//scans/../archive/"),
                                QStringLiteral("archive"), work.path() + "/./archive"};
    for (const QString& relative : archivePaths(300)) {
        QSet<int> parts;
        QSet<QString> seen;
        for (const QString& mount : mounts) {
            // Joins mount and relative path with '/' even when the mount already ends in '/', so
            // the "//" that results must be normalised away as well.
            const QString seenAs = relativePathUnder(mount, mount + u'/' + relative);
            seen << seenAs;
            parts << shardOf(seenAs, 5);
        }
        // Every spelling must yield the original relative path itself, not merely a path that
        // falls in the same part.
        EXPECT_EQ(seen, QSet<QString>{relative}) << relative.toStdString();
        EXPECT_EQ(parts.size(), 1) << relative.toStdString();
    }
    QDir::setCurrent(here);
}
