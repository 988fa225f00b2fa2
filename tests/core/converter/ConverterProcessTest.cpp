// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterProcess.h"
#include "core/converter/pdf2djvu/MemoryPages.h"
#include "platform/ProcessControl.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Each test gets its own temporary folder; converter() writes a fake named conv there, and path()
// names files in it.
class ConverterProcessTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString converter(const QString& body) {
        return fake::writeConverter(dir.path(), "conv", body);
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(ConverterProcessTest, StartFailuresSayWhatHappened) {
    ASSERT_TRUE(fake::writeFile(path("plain"), "#!/bin/sh\nexit 0\n"));  // not executable
    // Owner read and write only, so the file exists but may not be run.
    QFile::setPermissions(path("plain"), QFile::ReadOwner | QFile::WriteOwner);
    using Failure = ConverterProcess::StartFailure;
    struct Case {
        QString program;
        Failure failure;
        QString text;
    };
    // An empty program and a bare name not on PATH count as not found; a file without execute
    // permission and a folder count as not executable.
    const std::vector<Case> cases = {
        {path("missing"), Failure::NotFound, "File not found"},
        {"", Failure::NotFound, "File not found"},
        {"no-such-converter-anywhere", Failure::NotFound, "File not found"},
        {path("plain"), Failure::NotExecutable, "Permission denied"},
        {dir.path(), Failure::NotExecutable, "Permission denied"},
    };
    for (const Case& c : cases) {
        ConverterProcess process;
        // runToEnd gives -1 for a run that never started, and no process stays counted afterwards.
        EXPECT_EQ(fake::runToEnd(process, c.program, {"-o", "x", "--", "y"}), -1)
            << c.program.toStdString();
        EXPECT_FALSE(process.wasStarted());
        EXPECT_EQ(process.startFailure(), c.failure);
        EXPECT_EQ(process.startFailureText(), c.text);
        EXPECT_FALSE(process.startLackedResources());
        EXPECT_FALSE(process.isRunning());
    }
    EXPECT_EQ(ConverterProcess::runningCount(), 0);
}

TEST_F(ConverterProcessTest, ReturnsExitCodeAndFirstErrorLine) {
    // The exit code passes through as is, and errorLine keeps the first stderr line, not the later
    // more.
    const QString program = converter("echo 'Unable to load document' >&2; echo more >&2; exit 3");
    ConverterProcess process;
    EXPECT_EQ(fake::runToEnd(process, program, {}), 3);
    EXPECT_TRUE(process.hasFinished());
    EXPECT_FALSE(process.crashed());
    EXPECT_EQ(process.errorLine(), "Unable to load document");
}

TEST_F(ConverterProcessTest, CrashIsReportedAndNeverReadsAsSuccess) {
    ConverterProcess process;
    // The fake sends itself SIGSEGV; the crash must give a nonzero code so it cannot pass for a
    // clean exit.
    const int code = fake::runToEnd(process, converter("kill -SEGV $$"), {});
    EXPECT_NE(code, 0);
    EXPECT_TRUE(process.crashed());
    EXPECT_NE(process.exitCode(), 0);
}

TEST_F(ConverterProcessTest, EachArgumentArrivesWhole) {
    const QString program = converter(fake::kRecordArguments);
    // Quotes, $HOME, a line break, shell words, backticks, an empty string and -h must each reach
    // the program as one unchanged argument.
    const QStringList arguments = {"-o", path("out \"quoted\" 'single' $HOME.djvu"),
                                   "--", path("line\nbreak; rm -rf x `id` *.pdf"),
                                   "",   "-h"};
    ConverterProcess process;
    ASSERT_EQ(fake::runToEnd(process, program, arguments), 0);
    EXPECT_EQ(fake::recordedArguments(dir.path()), arguments);
}

TEST_F(ConverterProcessTest, RunsWithUtf8LocaleAndAPrivateTemporaryFolder) {
    // The fake writes, one per line into env.txt, LC_ALL, LANG, TMPDIR, whether that folder
    // exists, GLIBC_TUNABLES and, if a line of input could be read, read-input.
    const QString program = converter(
        "printf '%s\\n' \"$LC_ALL\" \"$LANG\" \"$TMPDIR\" > \"$HERE/env.txt\"\n"
        "test -d \"$TMPDIR\" && echo exists >> \"$HERE/env.txt\"\n"
        "printf '%s\\n' \"$GLIBC_TUNABLES\" >> \"$HERE/env.txt\"\n"
        "read line && echo read-input >> \"$HERE/env.txt\"\n"
        "exit 0");
    int code = -1;
    {
        // The user's C locale is replaced: the converter sees C.UTF-8 in both variables.
        ScopedEnv all("LC_ALL", "C");
        ScopedEnv lang("LANG", "C");
        ScopedEnv tunables("GLIBC_TUNABLES", "glibc.malloc.arena_max=4");
        ConverterProcess process;
        code = fake::runToEnd(process, program, {});
    }
    ASSERT_EQ(code, 0);

    const QStringList lines = QString::fromUtf8(fake::readAll(path("env.txt"))).split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "C.UTF-8");
    EXPECT_EQ(lines[1], "C.UTF-8");
    EXPECT_TRUE(lines[2].contains("tessarine-run-")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "exists");
    // The user's own memory settings reach the converter, with large pages beside them.
    EXPECT_EQ(lines[4], converterMemoryTunables("glibc.malloc.arena_max=4"));
    EXPECT_TRUE(lines[4].startsWith("glibc.malloc.arena_max=4")) << lines[4].toStdString();
    EXPECT_FALSE(lines.contains("read-input"));  // no input to wait on
    EXPECT_FALSE(QFileInfo::exists(lines[2]));   // removed after the run
}

TEST_F(ConverterProcessTest, OverlongErrorOutputIsBounded) {
    // A first line of 100000 x's, then 50000 short lines: errorLine keeps the first 300 characters
    // of the first line, and the run still ends with code 1.
    const QString program = converter(
        "head -c 100000 /dev/zero | tr '\\0' x >&2; echo >&2\n"
        "yes 'another line' | head -n 50000 >&2\nexit 1");
    ConverterProcess process;
    ASSERT_EQ(fake::runToEnd(process, program, {}), 1);
    EXPECT_EQ(process.errorLine(), QString(300, 'x'));
}

TEST_F(ConverterProcessTest, StopEndsTheWholeProcessGroup) {
    // The shell ignores SIGTERM from trap '' TERM on, and so does the sleep it starts afterwards;
    // the sleep's id is saved before ready appears, so the test reads it only once it is complete.
    const QString program = converter(
        "trap '' TERM\n"
        "sleep 60 & echo $! > \"$HERE/child.pid\"\n"
        "touch \"$HERE/ready\"\n"
        "wait\n");
    ASSERT_TRUE(fake::writeFile(path("scratch.part"), ""));
    ConverterProcess process;
    // The scratch part tied to this run must be gone once the stop ends it.
    process.setScratchFile(path("scratch.part"));
    bool finished = false;
    QObject::connect(&process, &ConverterProcess::finished, [&] { finished = true; });
    ASSERT_TRUE(process.start(program, {}));
    ASSERT_TRUE(fake::waitForFile(path("ready")));
    const qint64 child = fake::readAll(path("child.pid")).trimmed().toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(fake::processAlive(child));
    EXPECT_EQ(ConverterProcess::runningCount(), 1);

    process.stop(200);  // the script and its child ignore SIGTERM: only SIGKILL ends them
    // stop() returns only when the run is over: it no longer runs, finished has already been sent,
    // and a stopped run counts as crashed.
    EXPECT_FALSE(process.isRunning());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(process.wasStopped());
    EXPECT_TRUE(process.crashed());
    // The child shared the script's process group, so it ends too.
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(child); }));
    EXPECT_FALSE(QFileInfo::exists(path("scratch.part")));
    EXPECT_EQ(ConverterProcess::runningCount(), 0);
}

TEST_F(ConverterProcessTest, StopAllEndsEveryRunningConverter) {
    // Each fake marks its readiness with its own argument, then becomes a 60 s sleep.
    const QString program = converter("touch \"$HERE/ready-$1\"; exec sleep 60");
    ConverterProcess first;
    ConverterProcess second;
    ASSERT_TRUE(first.start(program, {"1"}));
    ASSERT_TRUE(second.start(program, {"2"}));
    ASSERT_TRUE(fake::waitForFile(path("ready-1")) && fake::waitForFile(path("ready-2")));
    // runningCount counts the processes of all ConverterProcess objects together, so the static
    // stopAll reaches both.
    EXPECT_EQ(ConverterProcess::runningCount(), 2);

    ConverterProcess::stopAll();
    EXPECT_EQ(ConverterProcess::runningCount(), 0);
    EXPECT_FALSE(first.isRunning());
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(first.wasStopped() && second.wasStopped());
}
