// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line prints: every message in the form "tessarine-studio: ..." (with the
// hint to --help after a usage error), the system's reason for what it could not reach, a
// clear reason when the temporary folder is full, and file names that can neither move the
// terminal's cursor nor split a line.

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

namespace {

// What one run of the program left: its exit code and everything it wrote to standard error;
// standard output is not kept. exitCode starts at -1, but run always overwrites it.
struct Outcome {
    int exitCode = -1;
    QString err;
};

// Starts the built program with the headless environment and the given arguments, waits for it,
// and collects its exit code and its error output decoded as UTF-8.
Outcome run(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(e2e::headlessEnvironment());
    process.start(QStringLiteral(TESSARINE_EXECUTABLE), arguments);
    Outcome outcome;
    // A run gets 90 seconds; past that it is killed and waited for again, so the child has ended
    // before its exit code and error output are read.
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
    }
    outcome.exitCode = process.exitCode();
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// A program folder whose stand-in pdf2djvu runs `body`.
QStringList withConverter(const QTemporaryDir& programFolder, const QString& body) {
    const QString folder = programFolder.path() + QStringLiteral("/pdf2djvu");
    QDir().mkpath(folder);
    fake::writeConverter(folder, QStringLiteral("pdf2djvu"), body);
    // Callers append their own options and sources to these arguments with <<, so --convert always
    // comes first.
    return {QStringLiteral("--convert"), QStringLiteral("--program-folder"), programFolder.path()};
}

}  // namespace

TEST(CommandLineMessages, EveryMessageNamesTheProgramAndUsageErrorsPointToHelp) {
    FileTree tree;
    const QString file = tree.file("plain.txt", "text");
    const QString source = tree.file("a.pdf", "%PDF");
    const QString out = tree.folder("out");
    // The hint begins with a newline, so it stands on its own line after the message; the loop
    // checks the message as a prefix and the hint as a suffix.
    const QString hint = "\nTry 'tessarine-studio --help' for more information.\n";
    struct Case {
        QStringList arguments;
        int exitCode;
        QString text;
    };
    // Three usage errors, all with exit code 2: an output folder that is missing, one that is a
    // plain file, and --jobs 0, whose text is checked only up to "--jobs takes".
    const std::vector<Case> cases = {
        {{"--output-dir", tree.path("missing"), source},
         2,
         "tessarine-studio: The output folder " + tree.path("missing") + " does not exist." + hint},
        {{"--output-dir", file, source},
         2,
         "tessarine-studio: The output folder " + file + " is not a folder." + hint},
        {{"--jobs", "0", "--output-dir", out, source}, 2, "tessarine-studio: --jobs takes"},
    };
    for (const Case& c : cases) {
        // Each case runs with no --program-folder. The message is checked only as the start of the
        // error output, so any lines after it are not checked.
        const Outcome outcome = run(QStringList{"--convert"} + c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.startsWith(c.text)) << c.text.toStdString() << "\nin\n"
                                                    << outcome.err.toStdString();
        // Every case here expects 2, so the hint check runs for each; a case with another code
        // would skip it.
        if (c.exitCode == 2) {
            EXPECT_TRUE(outcome.err.endsWith(hint)) << outcome.err.toStdString();
        }
    }
}

TEST(CommandLineMessages, AMissingFileGivenByNameFailsWithTheSystemsReason) {
    QTemporaryDir programFolder;
    FileTree tree;
    const QString out = tree.folder("out");
    const QString missing = tree.path("missing.pdf");
    const Outcome outcome =
        run(withConverter(programFolder, fake::kWriteDjvu) << "--output-dir" << out << missing);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    // The expected reason is the system's text for a missing file, with the name before it; the
    // next check keeps a generic input/output error from standing in for it.
    EXPECT_TRUE(outcome.err.contains(missing + ": No such file or directory\n"))
        << outcome.err.toStdString();
    EXPECT_FALSE(outcome.err.contains("Input/output error")) << outcome.err.toStdString();
}

TEST(CommandLineMessages, AFullTemporaryFolderIsNamedAsTheReason) {
    QTemporaryDir programFolder;
    FileTree tree;
    const QString out = tree.folder("out");
    const QString source = tree.file("a.pdf", "%PDF");
    // What pdf2djvu prints, and how it ends, when it cannot write to TMPDIR.
    const QString body = QStringLiteral(
        "echo \"$4:\" >&2\n"
        "echo '- page #1 -> #1' >&2\n"
        "echo \"terminate called after throwing an instance of 'std::__ios_failure'\" >&2\n"
        "echo '  what():  basic_ios::clear: iostream error' >&2\n"
        "kill -ABRT $$\n");
    const Outcome outcome =
        run(withConverter(programFolder, body) << "--output-dir" << out << source);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    // The message must name the full temporary folder and carry the converter's own what() text in
    // parentheses after it.
    EXPECT_TRUE(outcome.err.contains(source +
                                     ": the temporary folder is full (the converter could not "
                                     "write its temporary files: basic_ios::clear: iostream "
                                     "error)\n"))
        << outcome.err.toStdString();
}

TEST(CommandLineMessages, NamesReachTheTerminalWithTheirControlCharactersEscaped) {
    QTemporaryDir programFolder;
    FileTree tree;
    const QString in = tree.folder("in");
    const QString out = tree.folder("out");
    // This name holds a sequence that would set the terminal's title and one that would clear its
    // screen; the next name holds a newline and the third a colour change.
    tree.file("in/\x1b]0;owned\a\x1b[2J.pdf", "%PDF");
    tree.file("in/new\nline.pdf", "%PDF");
    tree.file("in/fail\x1b[31m.pdf", "%PDF");
    // Files named "fail..." fail with a reason that holds the name, as pdf2djvu's do.
    const QString body = QStringLiteral(
                             "case \"$(basename \"$4\")\" in fail*) echo \"$4: Syntax Error\" >&2; "
                             "exit 1 ;; esac\n") +
                         fake::kWriteDjvu;
    const Outcome outcome = run(withConverter(programFolder, body) << "--jobs"
                                                                   << "1"
                                                                   << "--output-dir" << out << in);

    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    // Neither ESC nor BEL may reach the error output as a raw character, whatever the file's name.
    EXPECT_FALSE(outcome.err.contains(QChar(0x1b))) << outcome.err.toStdString();
    EXPECT_FALSE(outcome.err.contains(QChar(0x07))) << outcome.err.toStdString();
    // Names are shown in shell $'...' quoting, with ESC as \033, BEL as \a and newline as \n, for
    // sources and outputs alike. The converter's own reason after "FAILED" keeps the name escaped
    // but unquoted, and the failing file is listed again under "Not converted:".
    const QStringList expected = {
        "$'" + in + "/\\033]0;owned\\a\\033[2J.pdf' -> $'" + out +
            "/\\033]0;owned\\a\\033[2J.djvu'",
        "$'" + in + "/new\\nline.pdf' -> $'" + out + "/new\\nline.djvu'",
        "FAILED $'" + in + "/fail\\033[31m.pdf': " + in + "/fail\\033[31m.pdf: Syntax Error",
        "Not converted:\n  $'" + in + "/fail\\033[31m.pdf': ",
    };
    // Each expected piece need only appear somewhere in the error output; their order is not
    // checked.
    for (const QString& line : expected) {
        EXPECT_TRUE(outcome.err.contains(line)) << line.toStdString() << "\nin\n"
                                                << outcome.err.toStdString();
    }
    // One line per ended file: no name split a line.
    EXPECT_EQ(outcome.err.count(QStringLiteral("\n[")), 2) << outcome.err.toStdString();
}
