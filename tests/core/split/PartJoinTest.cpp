// SPDX-License-Identifier: GPL-3.0-or-later
// A join that cannot be proven or does not end: a damaged range, a tool that writes a
// damaged document, a tool that hangs past its time limit, a stop in the middle, a name
// that is already taken, a full disk. Each ends with a reason (or, stopped, with none), ends the
// tools it started, and leaves nothing in the scratch folder but the ranges it was given.

#include "LinkedPdf.h"
#include "SplitJoinTestTools.h"

#include "core/split/PartJoin.h"

#include "support/FakeConverter.h"
#include "support/ForeignEntries.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/Sorted.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace split_test;

namespace {

// Three ranges of a small document, converted once for all tests.
class PartJoinFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveTools()) {
            return;
        }
        source_ = new QTemporaryDir;
        const QString pdf = source_->filePath(QStringLiteral("linked.pdf"));
        QString failure;
        if (fake::writeFile(pdf, linkedPdf(6))) {
            ranges_ =
                convertRanges(pdf, {QStringLiteral("--dpi=72")}, 6, 3, source_->path(), &failure);
        }
    }
    static void TearDownTestSuite() {
        delete source_;
        source_ = nullptr;
    }

    void SetUp() override {
        if (!haveTools()) {
            GTEST_SKIP() << "pdf2djvu or DjVuLibre's tools are not installed";
        }
        ASSERT_EQ(ranges_.size(), 3);
        ASSERT_TRUE(scratch_.isValid() && tools_.isValid());
        for (const QString& name : ranges_) {
            ASSERT_TRUE(QFile::copy(source_->filePath(name), scratch_.filePath(name)));
        }
    }

    // Puts a stand-in djvm with the body before the real one on the PATH.
    void standInBundler(const QString& body) {
        fake::writeConverter(tools_.path(), QStringLiteral("djvm"), body);
        path_.emplace("PATH", tools_.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    // Runs the join in `folder` (the scratch folder unless told) to its end; its failure.
    QString join(PartJoin& join, const QString& folder = QString()) {
        QEventLoop loop;
        std::optional<QString> result;
        join.start(folder.isEmpty() ? scratch_.path() : folder, ranges_,
                   QStringLiteral("joined.djvu"), [&](const QString& failure) {
                       result = failure;
                       loop.quit();
                   });
        loop.exec();
        return result.value_or(QStringLiteral("no end"));
    }

    QStringList leftInScratch(const QString& folder = QString()) const {
        return sorted(
            QDir(folder.isEmpty() ? scratch_.path() : folder)
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    static QTemporaryDir* source_;
    static QStringList ranges_;
    QTemporaryDir scratch_;
    QTemporaryDir tools_;
    std::optional<ScopedEnv> path_;
};

QTemporaryDir* PartJoinFaults::source_ = nullptr;
QStringList PartJoinFaults::ranges_;

}  // namespace

TEST_F(PartJoinFaults, SoundRangesJoinAndOnlyTheJoinedDocumentIsAdded) {
    PartJoin partJoin;
    EXPECT_EQ(join(partJoin), QString());
    EXPECT_EQ(leftInScratch(), sorted(ranges_ + QStringList{"joined.djvu"}));
}

TEST_F(PartJoinFaults, DamagedRangeFailsWithTheToolsReason) {
    ASSERT_TRUE(fake::writeFile(scratch_.filePath(ranges_[1]), "AT&TFORM garbage"));
    PartJoin partJoin;
    const QString failure = join(partJoin);
    EXPECT_TRUE(failure.startsWith(QLatin1String("djvused ended with exit code")) &&
                failure.contains(QLatin1String("Failed to open document")) &&
                failure.contains(ranges_[1]))
        << failure.toStdString();
    EXPECT_EQ(leftInScratch(), sorted(ranges_));
}

TEST_F(PartJoinFaults, DamagedJoinIsNotProvenAndRemoved) {
    // Appending writes a document that is no document; bundling is done by the real djvm.
    standInBundler(
        QStringLiteral("if [ \"$1\" = -i ]; then printf 'AT&TFORM' > \"$2\"; exit 0; "
                       "fi\nexec /usr/bin/djvm \"$@\"\n"));
    PartJoin partJoin;
    const QString failure = join(partJoin);
    EXPECT_TRUE(failure.contains(QLatin1String("joined.djvu"))) << failure.toStdString();
    EXPECT_EQ(leftInScratch(), sorted(ranges_));
}

TEST_F(PartJoinFaults, HangingToolIsStoppedAtItsTimeLimit) {
    standInBundler(fake::kHangWithHelper);
    PartJoin partJoin;
    partJoin.setStepTimeLimit(1);
    const QString failure = join(partJoin);
    EXPECT_EQ(failure, QStringLiteral("djvm was stopped after 1 s"));
    EXPECT_FALSE(fake::processAlive(fake::readAll(tools_.filePath("pid")).trimmed().toLongLong()));
    // The helper in the tool's process group is killed with it; it is gone once reaped.
    const qint64 helper = fake::readAll(tools_.filePath("helper")).trimmed().toLongLong();
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(helper); }));
    EXPECT_EQ(leftInScratch(), sorted(ranges_));
}

TEST_F(PartJoinFaults, StopInTheMiddleEndsTheToolAndRemovesWhatItWrote) {
    standInBundler(fake::kHangWithHelper);
    PartJoin partJoin;
    bool ended = false;
    partJoin.start(scratch_.path(), ranges_, QStringLiteral("joined.djvu"),
                   [&](const QString&) { ended = true; });
    ASSERT_TRUE(fake::waitForFile(tools_.filePath("started")));
    EXPECT_TRUE(QFile::exists(scratch_.filePath("joined.djvu")));
    partJoin.stop();
    EXPECT_FALSE(ended);
    EXPECT_FALSE(fake::processAlive(fake::readAll(tools_.filePath("pid")).trimmed().toLongLong()));
    // The helper in the tool's process group is killed with it; it is gone once reaped.
    const qint64 helper = fake::readAll(tools_.filePath("helper")).trimmed().toLongLong();
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(helper); }));
    EXPECT_EQ(leftInScratch(), sorted(ranges_));
}

TEST_F(PartJoinFaults, TakenNameIsNeitherWrittenThroughNorRemoved) {
    const QString elsewhere = tools_.filePath(QStringLiteral("precious.djvu"));
    ASSERT_TRUE(fake::writeFile(elsewhere, "mine"));
    ASSERT_TRUE(QFile::link(elsewhere, scratch_.filePath(QStringLiteral("joined.djvu"))));
    PartJoin partJoin;
    const QString failure = join(partJoin);
    EXPECT_TRUE(failure.contains(QLatin1String("could not be made"))) << failure.toStdString();
    EXPECT_EQ(fake::readAll(elsewhere), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(scratch_.filePath(QStringLiteral("joined.djvu"))).isSymLink());
    EXPECT_EQ(leftInScratch(), sorted(ranges_ + QStringList{"joined.djvu"}));
}

// The scratch folder's file system fills up while the joined document is written: the join
// fails with the tool's reason and removes what it wrote; the ranges stay for the caller.
TEST_F(PartJoinFaults, NoSpaceLeftDuringTheJoinFailsAndRemovesWhatItWrote) {
    const QString small = scratch_.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    const ScopedTmpfs mount(small);
    if (!mount.mounted()) {
        GTEST_SKIP() << "a small file system needs root to be mounted";
    }
    qint64 rangeBytes = 0;
    for (const QString& name : ranges_) {
        ASSERT_TRUE(QFile::copy(scratch_.filePath(name), small + u'/' + name));
        rangeBytes += QFileInfo(scratch_.filePath(name)).size();
    }
    // Room for about half the joined document.
    const qint64 room = QStorageInfo(small).bytesAvailable() - rangeBytes / 2;
    ASSERT_GT(room, 0);
    ASSERT_TRUE(fake::writeFile(small + QStringLiteral("/filler"), QByteArray(room, 'x')));

    PartJoin partJoin;
    const QString failure = join(partJoin, small);
    EXPECT_TRUE(failure.contains(QLatin1String("No space left on device")))
        << failure.toStdString();
    EXPECT_EQ(leftInScratch(small), sorted(ranges_ + QStringList{"filler"}))
        << failure.toStdString();
}
