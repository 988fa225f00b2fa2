// SPDX-License-Identifier: GPL-3.0-or-later
// Mistakes on the window's command line, made where there is no window system at all (an
// ssh session, a cluster node): no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM. Each
// is a message and exit status 2, as it is with a display, never Qt's abort for want of
// one; and the window system's own options still reach Qt.

#include "support/FakeConverter.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString err;
};

Outcome run(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TESSARINE_EXECUTABLE), arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(90000);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
    }
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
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
        {"unknown short option", {"-x", "a.pdf"}, "'x'"},
        {"option of --convert with its value", {"--jobs", "2", "x.pdf"}, "--jobs"},
        {"option of --convert without a value", {"--skip-existing", "x.pdf"}, "--skip-existing"},
        {"option whose value is missing", {"a.pdf", "--output-dir"}, "--output-dir"},
        {"unknown option after a window-system option", {"-reverse", "--bogus", "a.pdf"}, "bogus"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.arguments, env);
        ASSERT_TRUE(outcome.finished) << c.name;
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
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.crashed) << outcome.err.toStdString();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
}
