// SPDX-License-Identifier: GPL-3.0-or-later
// Mistakes on the window's command line, made where there is no window system at all (an
// ssh session, a cluster node): no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM. Each
// is a message and exit status 2, as it is with a display, never Qt's abort for want of
// one; and the window system's own options still reach Qt. A command line without a
// mistake is refused there too, with the same exit status, naming --convert. And a stop
// signal ends the program while a warning of the start-up waits for an answer.

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using e2e::Outcome;

Outcome run(const QStringList& arguments, const QProcessEnvironment& env) {
    return e2e::run(arguments, env);
}

// No window system, and a home of its own: a window that did start would write settings.
QProcessEnvironment noWindowSystem(const QString& home) {
    QProcessEnvironment env = e2e::headlessEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

}  // namespace

TEST(WindowUsageError, EveryKindIsAMessageAndExitTwoWithoutAnyDisplay) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment env = noWindowSystem(home.path());
    struct Case {
        const char* name;
        QStringList arguments;
        QString expectedText;
    };
    const QList<Case> cases = {
        {"unknown long option", {"--bogus"}, "bogus"},
        {"unknown short option", {"-x", "a.pdf"}, "Unknown option -x;"},
        {"option of --convert with its value", {"--jobs", "2", "x.pdf"}, "--jobs"},
        {"option of --convert without a value", {"--skip-existing", "x.pdf"}, "--skip-existing"},
        {"option whose value is missing", {"a.pdf", "--output-dir"}, "--output-dir"},
        {"unknown option after a window-system option", {"-reverse", "--bogus", "a.pdf"}, "bogus"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.arguments, env);
        ASSERT_FALSE(outcome.timedOut) << c.name;
        EXPECT_FALSE(outcome.crashed) << c.name << "\n" << outcome.err.toStdString();
        EXPECT_EQ(outcome.exitCode, 2) << c.name << "\n" << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.expectedText)) << c.name << "\n"
                                                          << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("--help"))) << c.name;
        EXPECT_FALSE(outcome.err.contains(QStringLiteral("display"), Qt::CaseInsensitive))
            << c.name << "\n"
            << outcome.err.toStdString();
    }
    // Nothing was started that would have written the settings.
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

// Qt's own options are not usage errors: "-platform offscreen" on the command line (and
// nowhere else) opens the window on Qt's offscreen platform.
TEST(WindowUsageError, WindowSystemOptionsStillReachQt) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const Outcome outcome = run({"-platform", "offscreen", "--reverse", "--quit-after-show"},
                                noWindowSystem(home.path()));
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_FALSE(outcome.crashed) << outcome.err.toStdString();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
}

// Without a display the window is never started, whatever its command line: the program
// says what to do instead, with the usual hint to --help, and exits with 2.
TEST(WindowUsageError, WithoutAnyDisplayTheWindowIsRefusedNamingConvert) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment env = noWindowSystem(home.path());
    const QList<QStringList> commandLines = {
        {},
        {"file.pdf"},
        {"--"},
        {"--", "-odd.pdf"},
        {"--quit-after-show"},
        {"-reverse", "a.pdf", "My Scans/"},
        {"-platform", "xcb", "a.pdf"},
    };
    for (const QStringList& arguments : commandLines) {
        const std::string name = arguments.join(u' ').toStdString();
        const Outcome outcome = run(arguments, env);
        ASSERT_FALSE(outcome.timedOut) << name;
        EXPECT_FALSE(outcome.crashed) << name << "\n" << outcome.err.toStdString();
        EXPECT_EQ(outcome.exitCode, 2) << name << "\n" << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral(
            "tessarine-studio: no display: use --convert to convert without a window\n"
            "Try 'tessarine-studio --help' for more information.")))
            << name << "\n"
            << outcome.err.toStdString();
    }
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

// The offscreen platform named in the environment (as the tests run the window) needs no
// display.
TEST(WindowUsageError, TheOffscreenPlatformStillOpensTheWindow) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = noWindowSystem(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome outcome = run({"--quit-after-show"}, env);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_FALSE(outcome.crashed) << outcome.err.toStdString();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
}

// The warning about damaged settings waits for an answer before the window shows; a
// SIGTERM then ends the program as it ends the window (128 + 15), also under
// --quit-after-show. The program catches SIGTERM from before the warning on: the test
// waits for that, and then stops it.
TEST(WindowUsageError, AStopSignalEndsTheProgramWhileAStartUpWarningWaits) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = noWindowSystem(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config/Orvandel")));
    ASSERT_TRUE(fake::writeFile(home.filePath(QStringLiteral(".config/Orvandel/Orvandel.ini")),
                                "[Tessarine%20Studio\nOption1=1\n"));
    for (const QStringList& arguments : {QStringList{"--quit-after-show"}, QStringList{}}) {
        const std::string name = arguments.join(u' ').toStdString();
        QProcess program;
        e2e::start(program, arguments, env);
        ASSERT_TRUE(program.waitForStarted()) << name;
        const qint64 pid = program.processId();
        ASSERT_TRUE(fake::waitUntil([pid] { return fake::processCatches(pid, SIGTERM); }, 60000))
            << name;
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        const Outcome outcome = e2e::finish(program);
        ASSERT_FALSE(outcome.timedOut) << name;
        EXPECT_FALSE(outcome.crashed) << name << "\n" << outcome.err.toStdString();
        EXPECT_EQ(outcome.exitCode, 128 + SIGTERM) << name << "\n" << outcome.err.toStdString();
    }
}
