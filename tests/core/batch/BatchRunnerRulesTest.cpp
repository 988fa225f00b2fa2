// SPDX-License-Identifier: GPL-3.0-or-later
// The batch runner's rules beyond starting converters: a run never overwrites its own
// sources, converts a file listed twice once, stops a converter that runs out of time and
// waits for file descriptors instead of failing.

#include "core/batch/BatchRunner.h"
#include "core/converter/ConverterProcess.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class BatchRunnerRulesTest : public testing::Test {
protected:
    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }

    // A converter that logs the name of each source it starts on.
    QString loggingConverter(const QString& more = {}) {
        return fake::writeConverter(
            path("bin"), "conv",
            QStringLiteral("echo \"$(basename \"$4\")\" >> \"$HERE/log\"\n") + more +
                fake::kWriteDjvu);
    }
    QStringList started() const {
        return QString::fromUtf8(fake::readAll(path("bin/log"))).split(u'\n', Qt::SkipEmptyParts);
    }

    static bool runToEnd(BatchRunner& runner, const QList<BatchRunner::Item>& items) {
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items);
        return fake::waitUntil([&] { return finished.count() == 1; });
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("g"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    }

    QTemporaryDir dir;
};

// Restores the soft limit of open files when it goes.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = soft;
        set_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }
    bool isSet() const { return set_; }

private:
    rlimit old_{};
    bool set_ = false;
};

int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size());
}

// A limit of open files at this number leaves no descriptor free: every lower one is open.
int lowestFreeDescriptor() {
    const int free = ::dup(0);
    ::close(free);
    return free;
}

}  // namespace

TEST_F(BatchRunnerRulesTest, AResultNeverReplacesASourceOfTheSameRun) {
    // The user's own x.djvu is also a row ("--extension '*'"); x.pdf's result wants its name.
    const QString djvu = path("g/x.djvu");
    const QString pdf = path("g/x.pdf");
    ASSERT_TRUE(fake::writeFile(djvu, "the user's own 30 pages"));
    ASSERT_TRUE(fake::writeFile(pdf, "%PDF"));
    for (int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        QFile::remove(path("g/x (2).djvu"));
        BatchRunner runner(fake::settingsFor(loggingConverter()), jobs);
        ASSERT_TRUE(runToEnd(runner, {{djvu, djvu}, {pdf, djvu}}));

        EXPECT_EQ(runner.result(0)->failure, FailureKind::SameAsSource);
        EXPECT_TRUE(runner.result(1)->converted) << runner.result(1)->reason.toStdString();
        EXPECT_EQ(runner.result(1)->outputPath, path("g/x (2).djvu"));
        EXPECT_EQ(fake::readAll(djvu), "the user's own 30 pages");
    }

    // The file whose result wants the name comes first: the later file's source is
    // reserved before anything starts, although the runner takes its files one by one.
    QFile::remove(path("g/x (2).djvu"));
    BatchRunner first(fake::settingsFor(loggingConverter()), 1);
    ASSERT_TRUE(runToEnd(first, {{pdf, djvu}, {djvu, djvu}}));
    EXPECT_EQ(first.result(0)->outputPath, path("g/x (2).djvu"));
    EXPECT_EQ(first.result(1)->failure, FailureKind::SameAsSource);
    EXPECT_EQ(fake::readAll(djvu), "the user's own 30 pages");
}

TEST_F(BatchRunnerRulesTest, TheSameFileListedTwiceIsConvertedOnce) {
    const QString source = path("g/a.pdf");
    ASSERT_TRUE(fake::writeFile(source, "%PDF"));
    ASSERT_TRUE(QFile::link(path("g"), path("glink")));
    const QString output = path("out/a.djvu");
    // The same folder added twice, and once more through a link to it.
    const QList<BatchRunner::Item> items = {
        {source, output}, {path("g/./a.pdf"), output}, {path("glink/a.pdf"), output}};
    for (int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        QFile::remove(path("bin/log"));
        QDir(path("out")).removeRecursively();
        QDir().mkpath(path("out"));
        BatchRunner runner(fake::settingsFor(loggingConverter("sleep 0.3\n")), jobs);
        QSignalSpy startedSignals(&runner, &BatchRunner::fileStarted);
        QSignalSpy endedSignals(&runner, &BatchRunner::fileEnded);
        ASSERT_TRUE(runToEnd(runner, items));

        EXPECT_EQ(started(), QStringList({"a.pdf"}));
        EXPECT_EQ(runner.convertedCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(runner.result(i)->outputPath, output) << i;
        }
        EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"a.djvu"}));
        EXPECT_EQ(startedSignals.count(), 3);
        EXPECT_EQ(endedSignals.count(), 3);
        EXPECT_EQ(runner.tally().failedCount(), 0);
    }
}

TEST_F(BatchRunnerRulesTest, ALaterRowOfTheSameFileTriesAgainWhenTheFirstFailed) {
    const QString source = path("g/a.pdf");
    ASSERT_TRUE(fake::writeFile(source, "%PDF"));
    // Fails the first time it runs, succeeds the second.
    const QString program = fake::writeConverter(
        path("bin"), "conv",
        QStringLiteral("echo run >> \"$HERE/log\"\n"
                       "if [ ! -e \"$HERE/once\" ]; then touch \"$HERE/once\"; "
                       "echo 'Unable to load document' >&2; exit 1; fi\n") +
            fake::kWriteDjvu);
    BatchRunner runner(fake::settingsFor(program), 2);
    ASSERT_TRUE(runToEnd(runner, {{source, path("out/a.djvu")}, {source, path("out/a.djvu")}}));
    EXPECT_EQ(runner.result(0)->reason, "Unable to load document");
    EXPECT_TRUE(runner.result(1)->converted);
    EXPECT_EQ(runner.result(1)->outputPath, path("out/a.djvu"));
    EXPECT_EQ(started().size(), 2);
}

TEST_F(BatchRunnerRulesTest, TimeLimitStopsTheConverterAndItsHelpers) {
    ASSERT_TRUE(fake::writeFile(path("g/slow.pdf"), "%PDF"));
    ASSERT_TRUE(fake::writeFile(path("g/quick.pdf"), "%PDF"));
    ASSERT_TRUE(fake::writeFile(path("out/slow.djvu"), "earlier result"));
    const QString program = fake::writeConverter(
        path("bin"), "conv",
        QStringLiteral("case \"$4\" in *slow*) sleep 60 & echo $! > \"$HERE/helper\"; wait ;; "
                       "esac\n") +
            fake::kWriteDjvu);
    RunSettings settings = fake::settingsFor(program);
    settings.timeLimitSeconds = 1;
    BatchRunner runner(settings, 2);
    ASSERT_TRUE(runToEnd(runner, {{path("g/slow.pdf"), path("out/slow.djvu")},
                                  {path("g/quick.pdf"), path("out/quick.djvu")}}));

    EXPECT_EQ(runner.result(0)->failure, FailureKind::TimedOut);
    EXPECT_EQ(runner.result(0)->reason, "stopped after 1 s");
    EXPECT_TRUE(runner.result(1)->converted);
    EXPECT_FALSE(runner.wasStopped());
    EXPECT_EQ(fake::readAll(path("out/slow.djvu")), "earlier result");
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());
    const qint64 helper = fake::readAll(path("bin/helper")).trimmed().toLongLong();
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(helper); }));
}

TEST_F(BatchRunnerRulesTest, ShortOfFileDescriptorsAConverterWaitsForAnotherToEnd) {
    constexpr int kFiles = 24;
    QList<BatchRunner::Item> items;
    for (int i = 0; i < kFiles; ++i) {
        const QString source = path(QStringLiteral("g/f%1.pdf").arg(i));
        ASSERT_TRUE(fake::writeFile(source, "%PDF"));
        items.append({source, path(QStringLiteral("out/f%1.djvu").arg(i))});
    }
    const QString program = loggingConverter("sleep 0.2\n");
    {
        // Room for a few converters at once, not for all of them.
        const OpenFileLimit limit(static_cast<rlim_t>(openDescriptors() + 24));
        ASSERT_TRUE(limit.isSet());
        BatchRunner runner(fake::settingsFor(program), kFiles);
        ASSERT_TRUE(runToEnd(runner, items));
        EXPECT_EQ(runner.tally().failedCount(), 0)
            << runner.tally().failures().value(0).reason.toStdString();
        EXPECT_EQ(runner.convertedCount(), kFiles);
    }
    EXPECT_EQ(started().size(), kFiles);
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());

    // With no descriptor free and no converter running to wait for, the file fails with the
    // system's own reason; nothing else the run starts (the worker that counts the pages
    // among them) may need a descriptor to start, or the whole program would end.
    {
        const OpenFileLimit limit(static_cast<rlim_t>(lowestFreeDescriptor()));
        ASSERT_TRUE(limit.isSet());
        BatchRunner runner(fake::settingsFor(program), 4);
        ASSERT_TRUE(runToEnd(runner, items.mid(0, 2)));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(runner.result(i).has_value());
            EXPECT_FALSE(runner.result(i)->converted);
            EXPECT_TRUE(runner.result(i)->reason.endsWith("Too many open files"))
                << runner.result(i)->reason.toStdString();
        }
    }
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());
}
