// SPDX-License-Identifier: GPL-3.0-or-later
// Asking converters for their help in the background: nothing waits, each converter is
// asked once, and the question runs like every converter (no shell, no input, its own
// process group and temporary folder).

#include "core/converter/ConverterHelp.h"
#include "core/converter/ConverterProcess.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The process group of a running process, from /proc; 0 when it cannot be read.
qint64 processGroup(qint64 pid) {
    // The stat line holds the command name in parentheses, and that name may itself hold blanks or
    // a ')', so fields are read after the last ')': for 123 (sh) S 1 123 ..., the text after ') '
    // splits into S, 1, 123, and field 2 is the group.
    const QByteArray stat = fake::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return 0;
    }
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 2 ? fields[2].toLongLong() : 0;
}

bool waitForAnswer(const ConverterHelp& help, const QString& converter) {
    // answer() stays empty until the background question ends, so this polls it for at most 20000
    // ms and reports whether an answer came.
    return fake::waitUntil([&] { return help.answer(converter).has_value(); }, 20000);
}

}  // namespace

TEST(ConverterHelp, AnswersKeepTheWholeTextAndTellTheThreadOption) {
    QTemporaryDir bin;
    // One folder per converter because each fake is named conv; the odd folder name carries shell
    // syntax that must reach the program unexpanded.
    for (const char* folder : {"with", "without", "odd name; $(touch gotcha)", "failing"}) {
        QDir().mkpath(bin.filePath(folder));
    }
    const QString with = fake::writeConverter(bin.filePath("with"), "conv", fake::kWriteDjvu,
                                              fake::Help::WithThreads);
    const QString without = fake::writeConverter(bin.filePath("without"), "conv", fake::kWriteDjvu);
    const QString oddName =
        fake::writeConverter(bin.filePath("odd name; $(touch gotcha)"), "conv 'x'",
                             fake::kWriteDjvu, fake::Help::WithThreads);
    const QString failing = bin.filePath("failing/conv");
    // Prints a thread option yet exits 2, so a failing exit counts against the answer even when
    // the text looks right.
    fake::writeFile(failing, "#!/bin/sh\necho ' -j, --jobs=N'\nexit 2\n");
    QFile::setPermissions(failing, QFile::permissions(failing) | QFileDevice::ExeOwner);
    struct Case {
        QString converter;
        bool answered;
        bool threads;
    };
    const QList<Case> cases = {{with, true, true},
                               {without, true, false},
                               {oddName, true, true},
                               {failing, false, false},
                               {bin.filePath("missing/conv"), false, false}};
    ConverterHelp help;
    // Every question is put before any is waited on: ask() does not block, and the answers may
    // come in any order.
    for (const Case& c : cases) {
        help.ask(c.converter);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.converter.toStdString());
        ASSERT_TRUE(waitForAnswer(help, c.converter));
        EXPECT_EQ(help.answer(c.converter)->answered, c.answered);
        EXPECT_EQ(help.planFor(c.converter).converterTakesThreads, c.threads);
    }
    EXPECT_TRUE(help.answer(with)->text.contains("--jobs=N"));
    EXPECT_TRUE(help.answer(without)->text.contains("--output"));
    EXPECT_FALSE(QFileInfo::exists(bin.filePath("gotcha")));
    // An empty converter name was never asked and has no answer.
    EXPECT_FALSE(help.answer(QString()).has_value());
}

TEST(ConverterHelp, EachConverterIsAskedOnceUntilItIsReplaced) {
    QTemporaryDir bin;
    const QString converter =
        fake::writeConverter(bin.path(), "conv", fake::kWriteDjvu, fake::Help::WithThreads);
    ConverterHelp help;
    help.ask(converter);
    // A second ask while the first runs starts no second question; the fake adds a line to
    // help-asked each time it is asked for help.
    help.ask(converter);  // while the first question runs
    ASSERT_TRUE(waitForAnswer(help, converter));
    help.ask(converter);
    // Lets any question the third ask might have started get under way before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake::readAll(bin.filePath("help-asked")), "asked\n");

    // Another program in its place (the file's time and size change) is asked again.
    fake::writeConverter(bin.path(), "conv", fake::kWriteDjvu + "\n# another build\n");
    QFile file(converter);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Setting the time a minute back makes the change show even when the rewrite falls in the same
    // second as the first write.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(help.answer(converter).has_value());
    // Without an answer the plan uses the requested 3 as fixedThreads and does not pass -j to the
    // converter.
    EXPECT_TRUE(help.planFor(converter, 3).fixedThreads == 3);
    EXPECT_FALSE(help.planFor(converter).converterTakesThreads) << "no -j before the answer";
    help.ask(converter);
    ASSERT_TRUE(waitForAnswer(help, converter));
    EXPECT_FALSE(help.planFor(converter).converterTakesThreads);
    EXPECT_EQ(fake::readAll(bin.filePath("help-asked")), "asked\nasked\n");
}

TEST(ConverterHelp, ASilentConverterNeverHoldsTheCallerAndRunsLikeEveryConverter) {
    QTemporaryDir bin;
    const QString silent = bin.filePath("conv");
    // Notes how it was started, then never answers.
    fake::writeFile(silent,
                    "#!/bin/sh\n"
                    "HERE=\"$(dirname \"$0\")\"\n"
                    "cat > \"$HERE/input\"\n"
                    "echo \"$$ $TMPDIR\" > \"$HERE/started.tmp\"\n"
                    "mv \"$HERE/started.tmp\" \"$HERE/started\"\n"
                    "exec sleep 60\n");
    QFile::setPermissions(silent, QFile::permissions(silent) | QFileDevice::ExeOwner);
    // Built with 1500; the answered signal below comes within 20 s although the fake sleeps 60 s,
    // so the question is given up rather than waited out.
    ConverterHelp help(1500);
    QSignalSpy answered(&help, &ConverterHelp::answered);
    help.ask(silent);
    EXPECT_FALSE(help.answer(silent).has_value()) << "ask() returns before any answer";

    // The fake writes started.tmp and then renames it, so started, once seen, holds the whole line
    // of id and TMPDIR; exec keeps that id for the sleep.
    ASSERT_TRUE(fake::waitForFile(bin.filePath("started")));
    const QList<QByteArray> seen = fake::readAll(bin.filePath("started")).trimmed().split(' ');
    ASSERT_EQ(seen.size(), 2);
    const qint64 pid = seen[0].toLongLong();
    // A process whose group id equals its own id leads a group of its own.
    EXPECT_EQ(processGroup(pid), pid) << "a process group of its own";
    EXPECT_TRUE(seen[1].contains("tessarine-run-")) << seen[1].toStdString();
    // cat ended at once with nothing, so the question's input was closed and empty.
    EXPECT_EQ(fake::readAll(bin.filePath("input")), "") << "no input";
    EXPECT_FALSE(help.answer(silent).has_value());

    ASSERT_TRUE(answered.wait(20000));
    EXPECT_FALSE(help.answer(silent)->answered);
    EXPECT_FALSE(help.planFor(silent).converterTakesThreads);
    // Giving up ends the sleeping fake, leaves no ConverterProcess running and removes its private
    // temporary folder.
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(pid); }));
    EXPECT_EQ(ConverterProcess::runningCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(seen[1])));
}
