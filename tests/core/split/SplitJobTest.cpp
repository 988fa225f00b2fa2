// SPDX-License-Identifier: GPL-3.0-or-later
// A file's conversion as page ranges side by side (RunSettings::splitParts, or where
// processors would idle once its count has come): joined and placed like any result; converted
// whole, saying why, when a range fails; and ended at once, with every converter and without
// leftovers, by a stop or the time limit.

#include "LinkedPdf.h"
#include "SplitJoinTestTools.h"

#include "core/documents/PageCounter.h"
#include "core/job/ConversionJob.h"
#include "core/results/ScratchFiles.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace split_test;

namespace {

// A stand-in for range conversions that never end by themselves: each notes its process id.
const QString kHangingRange = QStringLiteral("echo $$ >> \"$HERE/pids\"\nsleep 60 & wait\n");

class SplitJob : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTools()) {
            GTEST_SKIP() << "pdf2djvu or DjVuLibre's tools are not installed";
        }
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath("out") && QDir(dir_.path()).mkpath("bin"));
        ASSERT_TRUE(fake::writeFile(source_, linkedPdf(6)));
    }

    // A job of the source in 3 ranges, its pages counted before it starts.
    std::unique_ptr<fake::OneFileJob> splitJob(const QString& converter) {
        auto file = std::make_unique<fake::OneFileJob>(source_, output_, converter);
        file->settings().splitParts = 3;
        file->settings().converterOptions = {QStringLiteral("--dpi=72")};
        file->settings().pageLines = true;
        file->countPages();
        PageCounter& counter = file->counter();
        EXPECT_TRUE(fake::waitUntil([&] { return counter.isCounted(source_); }));
        return file;
    }

    QString standIn(const QString& body) {
        return fake::writeConverter(dir_.filePath("bin"), "pdf2djvu", body);
    }

    QList<qint64> rangeProcesses() const {
        QList<qint64> pids;
        for (const QByteArray& line : fake::readAll(dir_.filePath("bin/pids")).split('\n')) {
            if (!line.trimmed().isEmpty()) {
                pids << line.trimmed().toLongLong();
            }
        }
        return pids;
    }

    // This process's scratch folders in the temp folder (see ScratchFiles.h).
    static QStringList scratchFolders() {
        const QString prefix =
            QStringLiteral("tessarine-run-%1-").arg(QCoreApplication::applicationPid());
        return QDir(QDir::tempPath()).entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden);
    }

    QTemporaryDir dir_;
    QString source_ = dir_.filePath("book.pdf");
    QString output_ = dir_.filePath("out/book.djvu");
};

}  // namespace

TEST_F(SplitJob, RangesJoinIntoTheResult) {
    auto file = splitJob(QStandardPaths::findExecutable("pdf2djvu"));
    const ConversionResult result = file->run();
    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    EXPECT_EQ(result.howConverted, QStringLiteral("in 3 parts"));
    EXPECT_EQ(djvuPages(output_), 6);
    EXPECT_EQ(file->job().pagesDone(), 6);
    QString failure;
    EXPECT_TRUE(
        runTool("djvused", {"-e", "print-outline", output_}, &failure).contains("#p0006.djvu"));
    EXPECT_TRUE(fake::leftoverParts(dir_.filePath("out")).isEmpty());
    EXPECT_TRUE(scratchFolders().isEmpty());
}

TEST_F(SplitJob, FailedRangeFallsBackToAWholeConversionAndSaysWhy) {
    // The ranges after the first fail; the whole conversion is pdf2djvu's own.
    auto file = splitJob(standIn(
        QStringLiteral("case \"$*\" in *--no-metadata*) echo 'Bad page' >&2; exit 1;; esac\n"
                       "exec pdf2djvu \"$@\"\n")));
    const ConversionResult result = file->run();
    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    EXPECT_TRUE(
        result.howConverted.startsWith(QLatin1String("whole, as the 3 parts failed: pages ")))
        << result.howConverted.toStdString();
    EXPECT_TRUE(result.howConverted.endsWith(
        QLatin1String(": the converter ended with exit code 1: Bad page")))
        << result.howConverted.toStdString();
    EXPECT_EQ(djvuPages(output_), 6);
    EXPECT_TRUE(scratchFolders().isEmpty());
}

TEST_F(SplitJob, StopAndTimeLimitEndEveryRangeAndLeaveNothing) {
    for (const bool timeLimit : {false, true}) {
        SCOPED_TRACE(timeLimit ? "time limit" : "stop");
        QFile::remove(dir_.filePath("bin/pids"));
        auto file = splitJob(standIn(kHangingRange));
        file->settings().timeLimitSeconds = timeLimit ? 1 : 0;
        ConversionJob& job = file->job();
        ASSERT_EQ(job.start(0), ConversionJob::Start::Running);
        ASSERT_TRUE(fake::waitUntil([&] { return rangeProcesses().size() == 3; }));
        if (timeLimit) {
            ASSERT_TRUE(fake::waitUntil([&] { return job.hasEnded(); }));
            EXPECT_EQ(job.result().failure, FailureKind::TimedOut);
            EXPECT_EQ(job.result().reason, QStringLiteral("stopped after 1 s"));
        } else {
            job.stop(0);
            EXPECT_TRUE(job.hasEnded());
            EXPECT_EQ(job.result().failure, FailureKind::Stopped);
        }
        for (const qint64 pid : rangeProcesses()) {
            EXPECT_FALSE(fake::processAlive(pid)) << pid;
        }
        EXPECT_TRUE(fake::leftoverParts(dir_.filePath("out")).isEmpty());
        EXPECT_TRUE(scratchFolders().isEmpty()) << scratchFolders().join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(output_));
    }
}

// The window starts its first file while the run's counts have only begun: a file that would
// be split waits for its own count, counted at once, and is then split.
TEST_F(SplitJob, AFileThatWouldBeSplitWaitsForItsCountAtTheStart) {
    const QString eight = dir_.filePath("eight.pdf");
    ASSERT_TRUE(fake::writeFile(eight, linkedPdf(8)));
    fake::OneFileJob file(eight, dir_.filePath("out/eight.djvu"),
                          QStandardPaths::findExecutable("pdf2djvu"));
    file.settings().splitWhereProcessorsIdle = true;
    file.settings().converterOptions = {QStringLiteral("--dpi=72")};
    file.countPages();  // asked of the reading child from the event loop: not counted yet
    ConversionJob& job = file.job();
    ASSERT_FALSE(file.counter().isCounted(eight));
    ASSERT_EQ(job.start(1, 2), ConversionJob::Start::Running);
    EXPECT_TRUE(job.isRunning());
    ASSERT_TRUE(fake::waitUntil([&] { return job.hasEnded(); }, 60000));
    EXPECT_TRUE(job.result().converted) << job.result().reason.toStdString();
    EXPECT_EQ(job.result().howConverted, QStringLiteral("in 2 parts"));
    EXPECT_EQ(djvuPages(dir_.filePath("out/eight.djvu")), 8);
}

// The file's time limit covers its ranges and the whole conversion after them together: ranges
// that fail late leave the whole conversion only the rest (given the full limit afresh, the
// file would run for nearly twice the limit).
TEST_F(SplitJob, TheWholeConversionAfterFailedRangesGetsOnlyWhatIsLeftOfTheLimit) {
    auto file =
        splitJob(standIn(QStringLiteral("case \"$*\" in *--pages=*)\n"
                                        "  echo $$ >> \"$HERE/pids\"\n"
                                        "  while [ ! -e \"$HERE/go\" ]; do sleep 0.02; done\n"
                                        "  echo 'Bad page' >&2; exit 1;;\n"
                                        "esac\n"
                                        "echo $$ > \"$HERE/whole\"\n"
                                        "sleep 60 & wait\n")));
    file->settings().timeLimitSeconds = 3;
    ConversionJob& job = file->job();
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(job.start(0), ConversionJob::Start::Running);
    ASSERT_TRUE(fake::waitUntil([&] { return rangeProcesses().size() == 3; }));
    // The ranges fail two seconds into the file's three.
    ASSERT_TRUE(fake::waitUntil([&] { return clock.elapsed() >= 2000; }));
    ASSERT_TRUE(fake::writeFile(dir_.filePath("bin/go"), ""));
    ASSERT_TRUE(fake::waitUntil([&] { return job.hasEnded(); }));
    const qint64 endedAfter = clock.elapsed();

    EXPECT_EQ(job.result().failure, FailureKind::TimedOut);
    EXPECT_EQ(job.result().reason, QStringLiteral("stopped after 3 s"));
    ASSERT_TRUE(QFile::exists(dir_.filePath("bin/whole"))) << "the whole conversion started";
    EXPECT_LT(endedAfter, 5000) << "a fresh limit for the whole conversion ends it at 5 s or later";
    EXPECT_FALSE(
        fake::processAlive(fake::readAll(dir_.filePath("bin/whole")).trimmed().toLongLong()));
    EXPECT_TRUE(fake::leftoverParts(dir_.filePath("out")).isEmpty());
    EXPECT_TRUE(scratchFolders().isEmpty());
    EXPECT_FALSE(QFile::exists(output_));
}
