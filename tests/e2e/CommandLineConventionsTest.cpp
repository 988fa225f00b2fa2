// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's conventions, run as the built program: -V for the version (and -v
// still, with a note), -q for a run that prints only failures and the summary, and the
// status line's control codes only on a terminal that takes them (a pseudo-terminal here,
// with TERM set, "dumb" or unset).

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using e2e::Outcome;
using e2e::run;

// A stand-in converter: sources named "bad..." fail with a message, others convert.
QString failOnBad() {
    return QStringLiteral(
               "case \"$(basename \"$4\")\" in\n"
               "  bad*) echo 'broken source' >&2; exit 1 ;;\n"
               "esac\n") +
           fake::kWriteDjvu;
}

// A pseudo-terminal for the program's error output; the test reads what it received.
class PseudoTerminal {
public:
    PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            name_ = ::ptsname(master_);
        }
    }
    ~PseudoTerminal() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return !name_.isEmpty(); }

    // The started process gets the terminal as its error output.
    void attachErrorOutput(QProcess& process) const {
        const QByteArray name = name_;
        process.setChildProcessModifier([name] {
            const int slave = ::open(name.constData(), O_RDWR | O_NOCTTY);
            if (slave >= 0) {
                ::dup2(slave, STDERR_FILENO);
                ::close(slave);
            }
        });
    }

    // What the terminal received (once the program has ended).
    QByteArray received() const {
        QByteArray all;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(master_, buffer, sizeof buffer)) > 0) {
            all.append(buffer, static_cast<qsizetype>(got));
        }
        return all;
    }

private:
    int master_;
    QByteArray name_;
};

}  // namespace

TEST(CommandLineConventions, CapitalVShowsTheVersionAndLowerVStillDoesWithANote) {
    for (const char* spelling : {"-V", "--version", "-v"}) {
        const Outcome outcome = run({QString::fromLatin1(spelling)});
        EXPECT_EQ(outcome.exitCode, 0) << spelling;
        EXPECT_EQ(outcome.out, QStringLiteral("tessarine-studio 7.0\n")) << spelling;
        const bool old = QByteArray(spelling) == "-v";
        EXPECT_EQ(outcome.err.contains(QStringLiteral("-v is now -V")), old)
            << spelling << ": " << outcome.err.toStdString();
        if (!old) {
            EXPECT_TRUE(outcome.err.isEmpty()) << spelling << ": " << outcome.err.toStdString();
        }
    }
}

TEST(CommandLineConventions, QuietPrintsOnlyFailuresAndTheSummary) {
    const e2e::FakeProgramFolder converter(failOnBad());
    FileTree tree;
    const QString out = tree.folder(QStringLiteral("out"));
    const QStringList sources = {tree.file(QStringLiteral("in/a.pdf"), "%PDF"),
                                 tree.file(QStringLiteral("in/bad.pdf"), "%PDF"),
                                 tree.file(QStringLiteral("in/c.pdf"), "%PDF")};
    const Outcome loud = run(converter.arguments(out) << sources);
    EXPECT_EQ(loud.exitCode, 1) << loud.err.toStdString();
    EXPECT_TRUE(loud.err.contains(QStringLiteral(" -> "))) << loud.err.toStdString();

    for (const char* spelling : {"-q", "--quiet"}) {
        const Outcome quiet = run(converter.arguments(out) << spelling << sources);
        EXPECT_EQ(quiet.exitCode, 1) << quiet.err.toStdString();
        const QStringList lines = quiet.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << spelling;
        // The failure as it happened, then the summary and what it names.
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FAILED ") + sources[1] + ": "))
            << spelling << ": " << quiet.err.toStdString();
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Converted 2 of 3 files")))
            << spelling << ": " << quiet.err.toStdString();
        EXPECT_FALSE(quiet.err.contains(QStringLiteral(" -> "))) << quiet.err.toStdString();
        EXPECT_FALSE(quiet.err.contains(QStringLiteral("[1/3]"))) << quiet.err.toStdString();
    }
}

TEST(CommandLineConventions, ControlCodesOnlyWhereTheTerminalTakesThem) {
    const e2e::FakeProgramFolder converter(fake::kWriteDjvu);
    FileTree tree;
    const QString out = tree.folder(QStringLiteral("out"));
    const QStringList sources = {tree.file(QStringLiteral("in/a.pdf"), "%PDF"),
                                 tree.file(QStringLiteral("in/b.pdf"), "%PDF")};
    // TERM as given; empty: not set at all.
    const QList<std::pair<QString, bool>> cases = {
        {"xterm", true}, {"dumb", false}, {QString(), false}};
    for (const auto& [term, controlCodes] : cases) {
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.isOpen());
        QProcessEnvironment env = e2e::headlessEnvironment();
        env.remove(QStringLiteral("TERM"));
        if (!term.isEmpty()) {
            env.insert(QStringLiteral("TERM"), term);
        }
        QProcess process;
        terminal.attachErrorOutput(process);
        e2e::start(process, converter.arguments(out) << sources, env);
        const Outcome outcome = e2e::finish(process);
        const QByteArray shown = terminal.received();
        EXPECT_EQ(outcome.exitCode, 0) << term.toStdString() << ": " << shown.toStdString();
        EXPECT_EQ(shown.contains("\x1b"), controlCodes)
            << term.toStdString() << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains("Converted 2 of 2 files")) << shown.toStdString();
        if (!controlCodes) {  // a line for each file instead
            EXPECT_TRUE(shown.contains("[2/2] ")) << term.toStdString() << shown.toStdString();
        }
    }
}
