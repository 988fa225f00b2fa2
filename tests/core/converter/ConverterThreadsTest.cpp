// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/BatchRunner.h"
#include "core/converter/ConverterHelp.h"
#include "core/converter/ConverterThreads.h"
#include "core/converter/pdf2djvu/ConverterCommand.h"
#include "core/converter/pdf2djvu/HelpText.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct ThreadCase {
    int processors;
    int jobs;
    int unfinished;  // files not ended, the one starting now included
    int threads;
};

}  // namespace

TEST(ConverterThreads, ProcessorsAreSharedOverTheConvertersRunningAtOnce) {
    const ThreadCase cases[] = {
        // One file at a time (the window, --jobs 1): every processor.
        {1, 1, 1, 1},
        {2, 1, 5, 2},
        {8, 1, 1, 8},
        // As many jobs as processors: one thread each while every job has a file...
        {2, 2, 22, 1},
        {2, 2, 2, 1},
        {4, 4, 9, 1},
        // ...and the processors shared out when fewer files than jobs are left.
        {2, 2, 1, 2},
        {4, 4, 3, 1},
        {4, 4, 2, 2},
        {4, 4, 1, 4},
        {8, 8, 3, 2},
        {16, 16, 5, 3},
        // Fewer jobs than processors: the converters together still use them all.
        {8, 2, 10, 4},
        {8, 3, 10, 2},
        // More jobs than processors: never fewer than one thread.
        {2, 8, 20, 1},
        {2, 8, 3, 1},
        {1, 4, 1, 1},
        // Nonsense in, at least one thread out.
        {0, 1, 1, 1},
        {4, 0, 0, 4},
    };
    for (const ThreadCase& c : cases) {
        EXPECT_EQ(threadsForConverter(c.processors, c.jobs, c.unfinished), c.threads)
            << "processors " << c.processors << ", jobs " << c.jobs << ", unfinished "
            << c.unfinished;
    }
}

TEST(ConverterThreads, AFileThatWouldEndLastAndAloneGetsEveryProcessor) {
    struct PageCase {
        int processors;
        int jobs;
        int unfinished;
        PageCount pages;                   // of the file starting now
        std::optional<qint64> otherPages;  // still to do beside it: waiting and running files
        int threads;
    };
    const std::optional<qint64> unknown;
    const PageCase cases[] = {
        // One long manual with two short ones: the manual first, with every processor.
        {2, 2, 3, 236, 93, 2},
        {4, 2, 3, 236, 93, 4},
        // The next one beside it: fewer pages than the manual has left and the rest waiting.
        {2, 2, 2, 52, 236 + 41, 1},
        // More pages than the waiting ones shared over the three converters beside it.
        {4, 4, 10, 300, 600, 4},
        // A balanced batch: no more than its share, one thread each as before.
        {2, 2, 5, 60, 200, 1},
        {4, 4, 10, 150, 600, 1},
        {2, 2, 3, 50, 50, 1},  // as many as the waiting pages: not more
        // More than the other converter has left, and nothing waits: it would end alone.
        {2, 2, 2, 41, 30, 2},
        {8, 8, 3, 10, 12, 8},
        // Alone anyway (one job, or the last unfinished file): the rule of processors.
        {4, 1, 3, 10, 1000, 4},
        {2, 2, 1, 5, 0, 2},
        // Unknown pages, its own or a waiting file's: the rule of processors.
        {2, 2, 3, std::nullopt, 10, 1},
        {2, 2, 3, 100, unknown, 1},
        // Nonsense in, at least one thread out.
        {0, 2, 3, 100, 0, 1},
    };
    for (const PageCase& c : cases) {
        EXPECT_EQ(threadsForConverter(c.processors, c.jobs, c.unfinished, c.pages, c.otherPages),
                  c.threads)
            << "processors " << c.processors << ", jobs " << c.jobs << ", unfinished "
            << c.unfinished << ", pages " << c.pages.value_or(-1) << ", waiting "
            << c.otherPages.value_or(-1);
    }
}

TEST(ConverterThreads, PlanGivesNoOptionWithoutConverterSupportAndHonoursAFixedCount) {
    ThreadPlan plan;
    plan.processors = 4;
    EXPECT_EQ(plan.threadsFor(1, 1), 0);  // the converter has no -j
    plan.fixedThreads = 3;
    EXPECT_EQ(plan.threadsFor(1, 1), 0);

    plan.converterTakesThreads = true;
    EXPECT_EQ(plan.threadsFor(1, 1), 3);
    EXPECT_EQ(plan.threadsFor(4, 10), 3);
    plan.fixedThreads = 0;
    EXPECT_EQ(plan.threadsFor(1, 1), 4);
    EXPECT_EQ(plan.threadsFor(4, 10), 1);
    EXPECT_EQ(plan.threadsFor(4, 2), 2);
}

TEST(ConverterThreads, WithLargeMemoryPagesLightPagesTakeOneThread) {
    struct Case {
        bool lightPagesTakeOneThread;
        int fixed;
        PageCount pages;
        std::optional<qint64> bytes;
        int threads;  // one file left, 4 processors
    };
    const qint64 kB = 1024;
    const QList<Case> cases = {
        {true, 0, 400, 841 * kB, 1},           // a book of text
        {true, 0, 12, 17900 * kB, 4},          // a scan
        {true, 0, 10, 10 * 100 * kB, 4},       // exactly at the bound: heavy
        {true, 0, 10, 10 * 100 * kB - 1, 1},   // just below
        {true, 0, std::nullopt, 841 * kB, 4},  // pages unknown: the rule
        {true, 0, 400, std::nullopt, 4},       // size unknown: the rule
        {true, 0, 0, 1 * kB, 4},               // no pages: the rule
        {true, 3, 400, 841 * kB, 3},           // the user's count wins
        {false, 0, 400, 841 * kB, 4},          // without large pages: the rule
    };
    for (const Case& c : cases) {
        ThreadPlan plan{true, 4, c.fixed, c.lightPagesTakeOneThread};
        EXPECT_EQ(plan.threadsFor(1, 1, c.pages, 0, c.bytes), c.threads)
            << "pages " << c.pages.value_or(-1) << ", bytes " << c.bytes.value_or(-1) << ", fixed "
            << c.fixed << ", light rule " << c.lightPagesTakeOneThread;
        // Decided before the count came (the pages unknown), the same once it has come.
        EXPECT_EQ(plan.threadsOnceCounted(plan.threadsFor(1, 1), c.pages, c.bytes), c.threads)
            << "once counted: pages " << c.pages.value_or(-1) << ", bytes " << c.bytes.value_or(-1);
    }
    const ThreadPlan withoutOption{false, 4, 0, true};
    EXPECT_EQ(withoutOption.threadsOnceCounted(withoutOption.threadsFor(1, 1), 400, 841 * kB), 0)
        << "a converter without the option never gets it";
}

TEST(ConverterThreads, HelpTextsWithAndWithoutTheThreadOption) {
    const QList<std::pair<QString, bool>> cases = {
        {" -v, --verbose\n -j, --jobs=N\n -q, --quiet\n", true},  // pdf2djvu 0.9
        {"  --jobs N     threads\n", true},
        {"  -j N\n", true},
        {"  -j\n", true},
        {"Options: -o FILE, -j <n>, -q", true},
        {" -o, --output=FILE\n -q, --quiet\n", false},
        {"", false},
        {"  --jobserver-auth=R,W\n", false},
        {"  -jx   something else\n", false},
        {"see https://example.org/-jobs\n", false},
        {"  --no-jobs-here\n", false},
    };
    for (const auto& [text, offered] : cases) {
        EXPECT_EQ(helpOffersThreads(text), offered) << text.toStdString();
    }
}

TEST(ConverterThreads, ThreadOptionComesFirstInArgumentsAndDisplay) {
    EXPECT_EQ(converterArguments("/o/a.djvu", "-h.pdf", 4),
              QStringList({"-j", "4", "-o", "/o/a.djvu", "--", "-h.pdf"}));
    EXPECT_EQ(converterArguments("/o/a.djvu", "a.pdf", 0),
              QStringList({"-o", "/o/a.djvu", "--", "a.pdf"}));
    EXPECT_EQ(commandLineText("C:\\Conv\\pdf2djvu.exe", "D:\\Out\\a.djvu", "C:\\a.pdf", 2),
              "\"C:\\Conv\\pdf2djvu.exe\" -j 2 -o \"D:\\Out\\a.djvu\" \"C:\\a.pdf\"");
}

namespace {

// Converters that record their arguments, one file per source: "<source name>.args".
class ThreadedBatchTest : public testing::Test {
protected:
    QString converter(fake::Help help) {
        return fake::writeConverter(
            bin.path(), help == fake::Help::WithThreads ? "with" : "without",
            QStringLiteral("last=\"\"; for a in \"$@\"; do last=\"$a\"; done\n"
                           "echo \"$@\" > \"$HERE/$(basename \"$last\").args\"\n"
                           "sleep 0.2\n") +
                fake::kDropThreadOption + fake::kWriteDjvu,
            help);
    }

    QList<BatchRunner::Item> items(int count) {
        QList<BatchRunner::Item> list;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("f%1").arg(i);
            const QString source = QDir(work.path()).filePath(name + ".pdf");
            fake::writeFile(source, QByteArray(100 - i, 'x'));  // starts in list order
            list.append({source, QDir(out.path()).filePath(name + ".djvu")});
        }
        return list;
    }

    // Runs the files with two jobs under `plan` and checks the "-j" each one got.
    void expectThreads(const QList<BatchRunner::Item>& list, const ThreadPlan& plan,
                       const QStringList& threads) {
        RunSettings settings = fake::settingsFor(converter(fake::Help::WithThreads));
        settings.threads = plan;
        BatchRunner runner(settings, 2);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(list);
        ASSERT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
        ASSERT_EQ(runner.convertedCount(), threads.size());
        for (qsizetype i = 0; i < threads.size(); ++i) {
            const QString args = recorded(static_cast<int>(i));
            EXPECT_TRUE(args.startsWith("-j " + threads[i] + " -o ")) << args.toStdString();
        }
    }

    QString recorded(int i) const {
        return QString::fromUtf8(fake::readAll(bin.filePath(QStringLiteral("f%1.pdf.args").arg(i))))
            .trimmed();
    }

    QTemporaryDir bin;
    QTemporaryDir work;
    QTemporaryDir out;
};

}  // namespace

TEST_F(ThreadedBatchTest, EachConverterGetsTheThreadsOfTheRuleWhenItStarts) {
    struct Case {
        int processors;
        int jobs;
        int files;
        int fixed;
        QStringList threads;  // per file, in list order
    };
    const QList<Case> cases = {
        {2, 2, 3, 0, {"1", "1", "1"}}, {4, 2, 2, 0, {"2", "2"}}, {4, 3, 2, 0, {"2", "2"}},
        {6, 1, 2, 0, {"6", "6"}},      {6, 4, 1, 0, {"6"}},      {2, 2, 3, 5, {"5", "5", "5"}},
    };
    const QString conv = converter(fake::Help::WithThreads);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.processors << " processors, " << c.jobs << " jobs, "
                                        << c.files << " files");
        RunSettings settings = fake::settingsFor(conv);
        settings.threads = ThreadPlan{true, c.processors, c.fixed};
        BatchRunner runner(settings, c.jobs);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items(c.files));
        ASSERT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
        ASSERT_EQ(runner.convertedCount(), c.files);
        for (int i = 0; i < c.files; ++i) {
            const QString args = recorded(i);
            EXPECT_TRUE(args.startsWith("-j " + c.threads[i] + " -o ")) << args.toStdString();
        }
    }
}

TEST_F(ThreadedBatchTest, ALongFileGetsEveryProcessorFromThePagesOfThePlan) {
    struct Case {
        QList<int> pages;     // per file, in start order
        QStringList threads;  // per file
    };
    const QList<Case> cases = {
        // Dominated by one long document: it gets both processors; the next one runs beside
        // it, with fewer pages than the long one has left, and gets one.
        {{236, 52}, {"2", "1"}},
        {{52, 236}, {"1", "2"}},
        // Balanced: one thread each.
        {{10, 10}, {"1", "1"}},
    };
    for (const Case& c : cases) {
        QList<BatchRunner::Item> list = items(static_cast<int>(c.pages.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            list[i].pages = c.pages[i];
        }
        expectThreads(list, ThreadPlan{true, 2, 0}, c.threads);
    }
}

TEST_F(ThreadedBatchTest, WithLargeMemoryPagesFilesOfTextKeepOneThread) {
    struct Case {
        QList<int> pages;      // per file, in start order
        QList<int> kilobytes;  // the size of each PDF
        QStringList threads;   // per file
    };
    const QList<Case> cases = {
        // A long book of text beside a short one: no second thread for it.
        {{236, 52}, {500, 100}, {"1", "1"}},
        // Pictures (a scan): the long file still gets both processors.
        {{4, 1}, {1200, 150}, {"2", "1"}},
    };
    for (const Case& c : cases) {
        QList<BatchRunner::Item> list = items(static_cast<int>(c.pages.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            list[i].pages = c.pages[i];
            ASSERT_TRUE(fake::writeFile(list[i].source, QByteArray(c.kilobytes[i] * 1024, 'x')));
        }
        expectThreads(list, ThreadPlan{true, 2, 0, true}, c.threads);
    }
}

TEST_F(ThreadedBatchTest, ConverterWithoutTheOptionRunsWithoutIt) {
    const QString conv = converter(fake::Help::WithoutThreads);
    ConverterHelp help;
    help.ask(conv);
    ASSERT_TRUE(fake::waitUntil([&] { return help.answer(conv).has_value(); }));
    RunSettings settings = fake::settingsFor(conv);
    settings.threads = help.planFor(conv, 4);
    BatchRunner runner(settings, 1);
    QSignalSpy finished(&runner, &BatchRunner::finished);
    runner.start(items(2));
    ASSERT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(runner.convertedCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(recorded(i).startsWith("-o ")) << recorded(i).toStdString();
    }
    EXPECT_EQ(fake::readAll(bin.filePath("help-asked")), "asked\n");
}
