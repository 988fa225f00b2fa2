// SPDX-License-Identifier: GPL-3.0-or-later
// A document converted as page ranges side by side and joined is, for a reader, the document
// a whole conversion with the same options gives: checked with the real pdf2djvu on real
// manuals from Debian's packages (outline, links, metadata, text) and on a document of ours
// whose pages share one font and one picture. pdf2djvu itself differs between two whole
// conversions only in the XMP packet of the shared annotation (the time of the conversion and
// random ids), which the comparison leaves out; with "--verbatim-metadata" there is no such
// packet, and the join is the whole conversion byte for byte.

#include "LinkedPdf.h"
#include "SplitJoinTestTools.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace split_test;
using fake::readAll;
using fake::writeFile;

namespace {

// Converts the source whole and as `parts` ranges joined, with the same options, and
// compares what a reader sees. Returns the two documents' paths through `whole`/`joined`.
void expectSameAsWhole(const QString& source, const QStringList& options, int parts,
                       const QString& folder, QString* whole = nullptr, QString* joined = nullptr) {
    const QString wholePath = QDir(folder).filePath(QStringLiteral("whole.djvu"));
    ASSERT_EQ(convertWhole(source, options, wholePath), QString());
    const int pages = djvuPages(wholePath);
    ASSERT_GT(pages, parts);
    QString failure;
    const QStringList ranges = convertRanges(source, options, pages, parts, folder, &failure);
    ASSERT_EQ(ranges.size(), parts) << failure.toStdString();
    ASSERT_EQ(joinRanges(folder, ranges, QStringLiteral("joined.djvu")), QString());
    const QString joinedPath = QDir(folder).filePath(QStringLiteral("joined.djvu"));

    const QMap<QString, QByteArray> expected = readerFacts(wholePath);
    const QMap<QString, QByteArray> actual = readerFacts(joinedPath);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_EQ(actual.value(it.key()).toStdString(), it.value().toStdString())
            << it.key().toStdString() << " of " << source.toStdString();
    }
    // Nothing of the join's own is left beside the ranges and the two documents.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), ranges.size() + 2);
    if (whole) {
        *whole = wholePath;
    }
    if (joined) {
        *joined = joinedPath;
    }
}

// A PDF from a Debian package that `make deps` installs, unpacked into `folder` when it is
// compressed; empty when the machine has none.
QString debianManual(const QString& path, const QString& folder) {
    if (!path.endsWith(QLatin1String(".gz"))) {
        return QFile::exists(path) ? path : QString();
    }
    QString failure;
    const QByteArray pdf = runTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), path}, &failure);
    const QString unpacked = QDir(folder).filePath(QStringLiteral("manual.pdf"));
    return !pdf.isEmpty() && writeFile(unpacked, pdf) ? unpacked : QString();
}

class SplitEquivalence : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTools()) {
            GTEST_SKIP() << "pdf2djvu or DjVuLibre's tools are not installed";
        }
        ASSERT_TRUE(dir_.isValid());
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(SplitEquivalence, DebianManualsJoinAsTheyConvertWhole) {
    struct Manual {
        const char* path;
        const char* package;
        int parts;
    };
    // shared-mime-info comes with Qt's core library, fontconfig with its graphics library.
    const Manual manuals[] = {
        {"/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", "shared-mime-info", 3},
        {"/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", "fontconfig", 2},
    };
    for (const Manual& manual : manuals) {
        SCOPED_TRACE(manual.path);
        QTemporaryDir folder(dir_.filePath(QStringLiteral("manual-XXXXXX")));
        const QString source = debianManual(QString::fromLatin1(manual.path), folder.path());
        if (source.isEmpty()) {
            ADD_FAILURE() << manual.path << " is missing: install " << manual.package;
            continue;
        }
        const QString ranges = QDir(folder.path()).filePath(QStringLiteral("ranges"));
        ASSERT_TRUE(QDir().mkpath(ranges));
        expectSameAsWhole(source, {QStringLiteral("--dpi=72")}, manual.parts, ranges);
    }
}

TEST_F(SplitEquivalence, SharedFontAndPictureJoinByteForByte) {
    const QString source = dir_.filePath(QStringLiteral("linked.pdf"));
    ASSERT_TRUE(writeFile(source, linkedPdf(7)));
    // Without an XMP packet (the first set) or without any shared annotation and outline
    // (the second, whose titles need quoting), pdf2djvu is deterministic.
    const QStringList optionSets[] = {
        {QStringLiteral("--verbatim-metadata")},
        {QStringLiteral("--no-metadata"), QStringLiteral("--no-outline"),
         QStringLiteral("--page-title-template=Seite \"{page}\" \\ {label}")},
    };
    int set = 0;
    for (const QStringList& options : optionSets) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const QString ranges = dir_.filePath(QStringLiteral("ranges-%1").arg(++set));
        ASSERT_TRUE(QDir().mkpath(ranges));
        QString whole, joined;
        expectSameAsWhole(source, QStringList{QStringLiteral("--dpi=72")} + options, 3, ranges,
                          &whole, &joined);
        EXPECT_EQ(readAll(joined), readAll(whole));
    }
}
