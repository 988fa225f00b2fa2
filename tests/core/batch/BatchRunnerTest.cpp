// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/BatchPlan.h"
#include "core/batch/BatchRunner.h"
#include "core/converter/ConverterProcess.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A converter that logs "start <name>" and "end <name>" lines, so that the log tells how
// many ran at once. In between it marks its start ("started-<name>") and waits for the
// test's "go" file; one whose source is named "slow..." waits until it is stopped.
QString loggingConverter() {
    // The script takes the source path from its fourth argument; kWriteDjvu is appended after the
    // end line, so only converters that get past the wait reach it.
    return QStringLiteral(
               "n=\"$(basename \"$4\")\"\n"
               "echo \"start $n\" >> \"$HERE/log\"\n"
               "touch \"$HERE/started-$n\"\n"
               "case \"$n\" in slow*) sleep 30 ;;\n"
               "  *) while [ ! -e \"$HERE/go\" ]; do sleep 0.02; done ;; esac\n"
               "echo \"end $n\" >> \"$HERE/log\"\n") +
           fake::kWriteDjvu;
}

// Each test gets three fresh temporary folders: bin holds the converter with its log and marker
// files, work holds the sources and out holds the results.
class BatchRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        converter = fake::writeConverter(bin.path(), QStringLiteral("conv"), loggingConverter());
        ASSERT_FALSE(converter.isEmpty());
    }

    // Writes a small "%PDF" source into work for each name and pairs it with an output in out
    // named after the source (e.g. "a.pdf" gives out/a.djvu), or after outName for every item when
    // one is given.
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

    // Counts the converters that have begun, including those still held before the go file exists.
    int startedCount() const {
        return static_cast<int>(
            bin.entryList({QStringLiteral("started-*")}, QDir::Files | QDir::Hidden).size());
    }
    // Once go exists, waiting converters finish and any later ones pass straight through.
    void letGo() { fake::writeFile(bin.filePath(QStringLiteral("go")), ""); }

    QStringList logLines() const {
        return QString::fromUtf8(fake::readAll(bin.filePath(QStringLiteral("log"))))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // The most converters that ran at once, from the log.
    int mostAtOnce() const {
        // Relies on the log lines being appended in the order things happened. For start a, start
        // b, end a, start c, the running count goes 1, 2, 1, 2, so the most is 2.
        int running = 0;
        int most = 0;
        for (const QString& line : logLines()) {
            running += line.startsWith(QStringLiteral("start")) ? 1 : -1;
            most = std::max(most, running);
        }
        return most;
    }

    static bool runToEnd(BatchRunner& runner, const QList<BatchRunner::Item>& list) {
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(list);
        return fake::waitUntil([&] { return finished.count() == 1; });
    }

    QTemporaryDir binDir;
    QTemporaryDir workDir;
    QTemporaryDir outDir;
    // These QDirs are declared after the temporary folders, so they are initialized from paths
    // that already exist.
    QDir bin{binDir.path()};
    QDir work{workDir.path()};
    QDir out{outDir.path()};
    QString converter;
};

}  // namespace

TEST_F(BatchRunnerTest, RunsUpToTheJobCountAtOnce) {
    const QStringList names = {"a.pdf", "b.pdf", "c.pdf", "d.pdf"};
    for (int jobs : {1, 2, 3}) {
        SCOPED_TRACE(jobs);
        // Clears the previous pass's log and markers, so the barrier holds again and the counts
        // cover this pass only.
        for (const QString& file : bin.entryList({"log", "go", "started-*"}, QDir::Files)) {
            QFile::remove(bin.filePath(file));
        }
        BatchRunner runner(fake::settingsFor(converter), jobs);
        QSignalSpy started(&runner, &BatchRunner::fileStarted);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items(names));
        // Held at the barrier: as many converters run as there are jobs, and no more.
        ASSERT_TRUE(fake::waitUntil([&] { return startedCount() == jobs; }));
        EXPECT_EQ(ConverterProcess::runningCount(), jobs);
        EXPECT_EQ(runner.runningCount(), jobs);
        letGo();
        ASSERT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));

        // The log checks the limit over the whole run, after the barrier is gone, not only at the
        // start.
        EXPECT_EQ(mostAtOnce(), jobs);
        EXPECT_EQ(started.count(), names.size());
        EXPECT_EQ(runner.convertedCount(), names.size());
        EXPECT_EQ(runner.tally().failedCount(), 0)
            << runner.tally().failures().value(0).reason.toStdString();
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(runner.result(i).has_value());
            EXPECT_EQ(fake::readAll(runner.result(i)->outputPath), fake::kDjvuBytes);
        }
        EXPECT_EQ(ConverterProcess::runningCount(), 0);
    }
}

TEST(BatchStartOrder, WithSeveralJobsTheWorkIsSharedOutHeaviestFirstAndEqualsKeepTheirOrder) {
    struct Case {
        int jobs;
        QList<qint64> weights;  // of the sources "0", "1", ... in list order
        QStringList order;
    };
    // With two jobs and weights 10, 300, 10, 200, the 300 and 200 start first, then the two 10s in
    // list order. One job keeps the list order, and eight jobs give the same order as two.
    const QList<Case> cases = {
        {1, {10, 300, 10, 200}, {"0", "1", "2", "3"}},
        {2, {10, 300, 10, 200}, {"1", "3", "0", "2"}},
        {8, {10, 300, 10, 200}, {"1", "3", "0", "2"}},
        {2, {5, 5, 5}, {"0", "1", "2"}},
        {2, {}, {}},
        // Longest first would end after 178 (85 + 52 + 41 beside 74 + 63); shared as
        // 85 + 74 and 63 + 52 + 41 the run ends after 159: 74 waits for 85 to end.
        {2, {41, 52, 63, 74, 85}, {"4", "2", "1", "3", "0"}},
        // Three converters: 30 + 30, 20 + 20 + 20 twice (longest first ends after 70).
        {3, {30, 30, 20, 20, 20, 20, 20, 20}, {"0", "2", "4", "3", "5", "1", "6", "7"}},
    };
    for (const Case& c : cases) {
        QList<BatchItem> items;
        for (int i = 0; i < c.weights.size(); ++i) {
            items.append({QString::number(i), QStringLiteral("out")});
        }
        QStringList order;
        // The weight of a source is looked up by its name read as an index.
        for (const BatchItem& item : startOrder(items, c.jobs, [&c](const QString& source) {
                 return c.weights[source.toInt()];
             })) {
            order << item.source;
        }
        EXPECT_EQ(order, c.order) << c.jobs << " jobs";
    }
}

TEST(BatchStartOrder, ByPagesTheLongestComeFirstAndBytesOnlyWhereThePagesAreUnknown) {
    struct Case {
        int jobs;
        QList<std::optional<int>> pages;  // of the sources "0", "1", ... in list order
        QList<qint64> bytes;
        QStringList order;
    };
    const std::optional<int> unknown;
    // In the third case both counted files hold 10,000 bytes per page, so 300,000 bytes count as
    // 30 pages, which places that file between 50 and 10; in the fourth, 30,000 bytes count as 3
    // pages and go last.
    const QList<Case> cases = {
        // A large scan of few pages goes after a small book of many.
        {2, {12, 100, 1}, {17'900'000, 200'000, 3'000}, {"1", "0", "2"}},
        {1, {12, 100, 1}, {17'900'000, 200'000, 3'000}, {"0", "1", "2"}},
        // Unknown pages are estimated at the bytes per page of the counted files (10 kB).
        {2, {10, unknown, 50}, {100'000, 300'000, 500'000}, {"2", "1", "0"}},
        {2, {10, unknown, 50}, {100'000, 30'000, 500'000}, {"2", "0", "1"}},
        // Nothing counted: bytes alone, equals in list order.
        {2, {unknown, unknown, unknown}, {5, 9, 5}, {"1", "0", "2"}},
    };
    for (const Case& c : cases) {
        QList<BatchItem> items;
        for (int i = 0; i < c.pages.size(); ++i) {
            items.append({QString::number(i), QStringLiteral("out")});
            items.last().pages = c.pages[i];
        }
        QStringList order;
        for (const BatchItem& item : startOrderByPages(
                 items, c.jobs, [&c](const QString& source) { return c.bytes[source.toInt()]; })) {
            order << item.source;
        }
        EXPECT_EQ(order, c.order) << c.jobs << " jobs, " << c.bytes.size() << " files";
    }
}

TEST_F(BatchRunnerTest, LargestFilesStartFirstWhileNamesFollowTheList) {
    // The go file exists from the start, so no converter waits and this test checks only order and
    // names.
    letGo();
    for (int jobs : {1, 2, 3}) {
        SCOPED_TRACE(jobs);
        // The output folder is emptied on each pass, so results from the previous pass do not take
        // the names.
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        // Sources of 10, 300, 10 and 200 bytes that all want the same output name.
        QList<BatchFile> files;
        const QList<std::pair<QString, int>> sources = {
            {"a.pdf", 10}, {"b.pdf", 300}, {"c.pdf", 10}, {"d.pdf", 200}};
        for (const auto& [name, size] : sources) {
            fake::writeFile(work.filePath(name), QByteArray(size, 'x'));
            // All four plan out/same.djvu; the plan numbers the clashes in list order, so the
            // names checked below hold whatever order the files start in.
            files.append({work.filePath(name), name, out.filePath("same.djvu")});
        }
        const BatchPlan plan = planBatch(files, Shard{}, false);
        BatchRunner runner(fake::settingsFor(converter), jobs);
        // startOrder reorders the planned items for the job count. With one job the list order
        // stays; with more, the bigger sources start first: b (300), d (200), then a and c.
        ListItemSource source(startOrder(plan.toConvert, jobs));
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(source);
        ASSERT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));

        QStringList started;
        QMap<QString, QString> outputs;
        // item(i) and result(i) follow the order in which items were taken, which is why started
        // shows the start order.
        for (int i = 0; i < runner.takenCount(); ++i) {
            started << QFileInfo(runner.item(i).source).fileName();
            outputs[started.last()] = QFileInfo(runner.result(i)->outputPath).fileName();
        }
        EXPECT_EQ(started, jobs == 1 ? QStringList({"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
                                     : QStringList({"b.pdf", "d.pdf", "a.pdf", "c.pdf"}));
        const QMap<QString, QString> named = {{"a.pdf", "same.djvu"},
                                              {"b.pdf", "same (2).djvu"},
                                              {"c.pdf", "same (3).djvu"},
                                              {"d.pdf", "same (4).djvu"}};
        EXPECT_EQ(outputs, named);
        // Four files and nothing else, hidden ones included, so no partial output stayed behind.
        EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden).size(), 4);
    }
}

TEST_F(BatchRunnerTest, StopEndsRunningConvertersAndStartsNoMore) {
    letGo();
    BatchRunner runner(fake::settingsFor(converter), 2);
    QSignalSpy finished(&runner, &BatchRunner::finished);
    // a ends at once and the slow ones sleep, so with two jobs d waits for a slot that never
    // frees.
    const auto list = items({"a.pdf", "slow1.pdf", "slow2.pdf", "d.pdf"});
    runner.start(list);
    ASSERT_TRUE(fake::waitUntil([&] {
        return logLines().contains(QStringLiteral("start slow1.pdf")) &&
               logLines().contains(QStringLiteral("start slow2.pdf"));
    }));
    // stop acts at once: right after it no converter runs, and the stopped files already carry
    // their results.
    runner.stop();

    EXPECT_EQ(ConverterProcess::runningCount(), 0);
    EXPECT_TRUE(runner.result(0)->converted);
    for (int i : {1, 2}) {
        ASSERT_TRUE(runner.result(i).has_value());
        EXPECT_EQ(runner.result(i)->failure, FailureKind::Stopped);
    }
    // d was never taken, so it has no result at all, not even a stopped one.
    EXPECT_FALSE(runner.result(3).has_value());
    EXPECT_EQ(fake::leftoverParts(out.path()), QStringList());
    EXPECT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
    runner.stop();  // a second stop changes nothing
    QCoreApplication::processEvents();
    // The second stop added no further finished, even after pending events ran.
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
    // The cases are an empty list, an empty converter path, and a path to a file that does not
    // exist; the fixture's converter member is already set by SetUp when this list is built.
    const QList<Case> cases = {
        {"empty list", converter, {}, FailureKind::None},
        {"no converter", QString(), {"a.pdf", "b.pdf"}, FailureKind::ConverterMissing},
        {"converter gone", bin.filePath("gone"), {"a.pdf"}, FailureKind::StartFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchRunner runner(fake::settingsFor(c.converter), 2);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items(c.files));
        // Even with nothing to start, finished is not emitted from inside start; it comes once
        // events run during waitUntil.
        EXPECT_EQ(finished.count(), 0);  // not before the caller's event loop runs
        EXPECT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
        // Every item ends even though none started, and each one carries the case's failure kind.
        EXPECT_EQ(runner.endedCount(), c.files.size());
        for (int i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(runner.result(i)->failure, c.failure);
        }
        EXPECT_EQ(fake::leftoverParts(out.path()), QStringList());
    }
}
