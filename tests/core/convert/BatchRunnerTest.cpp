// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/BatchRunner.h"
#include "core/convert/ConverterProcess.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A converter that logs "start <name>" and "end <name>" lines around a short wait, so that
// the log tells how many ran at once.
QString loggingConverter() {
    // Logs the base name of the converter's fourth argument, which the tests match against source
    // names such as "slow1.pdf". Names starting with "slow" sleep 30 seconds and all others 0.5
    // seconds, then the script writes DjVu output. The log is read from bin, so $HERE must name
    // that folder.
    return QStringLiteral(
               "n=\"$(basename \"$4\")\"\n"
               "echo \"start $n\" >> \"$HERE/log\"\n"
               "case \"$n\" in slow*) sleep 30 ;; *) sleep 0.5 ;; esac\n"
               "echo \"end $n\" >> \"$HERE/log\"\n") +
           fake::kWriteDjvu;
}

class BatchRunnerTest : public testing::Test {
protected:
    // An empty path means the script could not be written, and every test would then fail for that
    // reason alone.
    void SetUp() override {
        converter = fake::writeConverter(bin.path(), QStringLiteral("conv"), loggingConverter());
        ASSERT_FALSE(converter.isEmpty());
    }

    // Each source gets "%PDF" content. A shared outName gives every item the same output name,
    // which forces the runner to number them.
    QList<BatchRunner::Item> items(const QStringList& names, const QString& outName = {}) {
        QList<BatchRunner::Item> list;
        for (const QString& name : names) {
            const QString source = work.filePath(name);
            fake::writeFile(source, "%PDF");
            const QString output = outName.isEmpty() ? QFileInfo(name).completeBaseName() : outName;
            list.append({source, out.filePath(output + QStringLiteral(".djvu"))});
        }
        return list;
    }

    QStringList logLines() const {
        // SkipEmptyParts drops the empty entry after the final newline.
        return QString::fromUtf8(fake::readAll(bin.filePath(QStringLiteral("log"))))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // The most converters that ran at once, from the log.
    int mostAtOnce() const {
        // Each "start" line adds one and each "end" line takes one away. The log start a, start b,
        // end a, start c peaks at 2.
        int running = 0;
        int most = 0;
        for (const QString& line : logLines()) {
            running += line.startsWith(QStringLiteral("start")) ? 1 : -1;
            most = std::max(most, running);
        }
        return most;
    }

    static bool runToEnd(BatchRunner& runner, const QList<BatchRunner::Item>& list) {
        // The spy is attached before start, so an emission during start is still recorded.
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(list);
        return fake::waitUntil([&] { return finished.count() == 1; });
    }

    // The temporary folders are declared before the QDir members built from their paths, so member
    // order guarantees they exist first.
    QTemporaryDir binDir;
    QTemporaryDir workDir;
    QTemporaryDir outDir;
    QDir bin{binDir.path()};
    QDir work{workDir.path()};
    QDir out{outDir.path()};
    QString converter;
};

}  // namespace

TEST_F(BatchRunnerTest, RunsUpToTheJobCountAtOnce) {
    const QStringList names = {"a.pdf", "b.pdf", "c.pdf", "d.pdf"};
    // With four files of 0.5 seconds each, the peak must equal the job count exactly, neither
    // below nor above it.
    for (int jobs : {1, 2, 3}) {
        SCOPED_TRACE(jobs);
        // The log is removed for each job count, so mostAtOnce sees only the current run.
        QFile::remove(bin.filePath(QStringLiteral("log")));
        BatchRunner runner(converter, jobs);
        QSignalSpy started(&runner, &BatchRunner::fileStarted);
        ASSERT_TRUE(runToEnd(runner, items(names)));

        EXPECT_EQ(mostAtOnce(), jobs);
        EXPECT_EQ(started.count(), names.size());
        EXPECT_EQ(runner.convertedCount(), names.size());
        EXPECT_EQ(runner.report().failedCount(), 0) << runner.report().message("").toStdString();
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(runner.result(i).has_value());
            EXPECT_EQ(fake::readAll(runner.result(i)->outputPath), fake::kDjvuBytes);
        }
        // No converter process may outlive the finished signal.
        EXPECT_EQ(ConverterProcess::runningCount(), 0);
    }
}

TEST_F(BatchRunnerTest, LargestFilesStartFirstWhileNamesFollowTheList) {
    struct Case {
        int jobs;
        QList<int> startOrder;
    };
    // Sources of 10, 300, 10 and 200 bytes that all want the same output name.
    const QList<Case> cases = {{1, {0, 1, 2, 3}}, {2, {1, 3, 0, 2}}, {3, {1, 3, 0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs);
        // The output folder is emptied for each case so that numbering starts again from
        // "same.djvu".
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        const auto list = items({"a.pdf", "b.pdf", "c.pdf", "d.pdf"}, QStringLiteral("same"));
        const int sizes[] = {10, 300, 10, 200};
        for (int i = 0; i < 4; ++i) {
            fake::writeFile(list[i].source, QByteArray(sizes[i], 'x'));
        }
        BatchRunner runner(converter, c.jobs);
        QSignalSpy started(&runner, &BatchRunner::fileStarted);
        ASSERT_TRUE(runToEnd(runner, list));

        QList<int> startOrder;
        for (const QList<QVariant>& signal : started) {
            startOrder << signal.at(0).toInt();
        }
        EXPECT_EQ(startOrder, c.startOrder);
        // Numbers follow list position, not start order: item 1 is "same (2)" even though it
        // started first.
        EXPECT_EQ(runner.result(0)->outputPath, out.filePath("same.djvu"));
        EXPECT_EQ(runner.result(1)->outputPath, out.filePath("same (2).djvu"));
        EXPECT_EQ(runner.result(2)->outputPath, out.filePath("same (3).djvu"));
        EXPECT_EQ(runner.result(3)->outputPath, out.filePath("same (4).djvu"));
        // Hidden files are counted too, so a leftover hidden temporary file would push the count
        // past 4.
        EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden).size(), 4);
    }
}

TEST_F(BatchRunnerTest, StopEndsRunningConvertersAndStartsNoMore) {
    BatchRunner runner(converter, 2);
    QSignalSpy finished(&runner, &BatchRunner::finished);
    // All sources are the same size. With two jobs, slow2 can only start after a.pdf has ended, so
    // waiting for both slow starts also waits for a.pdf to finish.
    const auto list = items({"a.pdf", "slow1.pdf", "slow2.pdf", "d.pdf"});
    runner.start(list);
    ASSERT_TRUE(fake::waitUntil([&] {
        return logLines().contains(QStringLiteral("start slow1.pdf")) &&
               logLines().contains(QStringLiteral("start slow2.pdf"));
    }));
    // The checks right after stop read no events, so stop must already have ended the processes
    // and recorded their results.
    runner.stop();

    EXPECT_EQ(ConverterProcess::runningCount(), 0);
    EXPECT_TRUE(runner.result(0)->converted);
    for (int i : {1, 2}) {
        ASSERT_TRUE(runner.result(i).has_value());
        EXPECT_EQ(runner.result(i)->failure, FailureKind::Stopped);
    }
    // d.pdf was never started, so it has no result at all rather than a Stopped one.
    EXPECT_FALSE(runner.result(3).has_value());
    // Converters that were stopped must leave no partial output behind.
    EXPECT_EQ(fake::leftoverParts(out.path()), QStringList());
    EXPECT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
    runner.stop();  // a second stop changes nothing
    QCoreApplication::processEvents();
    // Events are processed after the second stop, so a second finished signal would be caught.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(logLines().contains(QStringLiteral("start d.pdf")));
}

TEST_F(BatchRunnerTest, RunsWhereNothingStartsStillFinishFromTheEventLoop) {
    struct Case {
        const char* name;
        QString converter;
        QStringList files;
        FailureKind failure;
    };
    const QList<Case> cases = {
        {"empty list", converter, {}, FailureKind::None},
        {"no converter", QString(), {"a.pdf", "b.pdf"}, FailureKind::ConverterMissing},
        {"converter gone", bin.filePath("gone"), {"a.pdf"}, FailureKind::StartFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchRunner runner(c.converter, 2);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items(c.files));
        EXPECT_EQ(finished.count(), 0);  // not before the caller's event loop runs
        EXPECT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
        // Every file must still end, each with the failure kind expected for its case.
        EXPECT_EQ(runner.endedCount(), c.files.size());
        for (int i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(runner.result(i)->failure, c.failure);
        }
        EXPECT_EQ(fake::leftoverParts(out.path()), QStringList());
    }
}
