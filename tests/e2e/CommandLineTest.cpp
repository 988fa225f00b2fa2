// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line mode, run as the built program without any window system: no
// QT_QPA_PLATFORM and an empty DISPLAY, so that any widget or GUI application would fail.

#include "support/DjvuDump.h"
#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include "pdfgen/PdfWriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

namespace {

using e2e::finish;
using e2e::headlessEnvironment;
using e2e::Outcome;
using e2e::run;

// Makes the parent folder first, then writes a PDF with the given number of pages whose title is
// the file's base name. Because ASSERT_TRUE sits in a void helper, a failed write ends only this
// function; the caller's test goes on and fails later on the missing file.
void writeDocument(const QString& path, int pages) {
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    ASSERT_TRUE(
        pdfgen::writePdf(path, pdfgen::simpleDocument(pages, QFileInfo(path).baseName()), &error))
        << error.toStdString();
}

// Returns up to size bytes from the start of the file, or an empty array when it cannot be opened.
// A missing output then compares unequal to the expected magic bytes instead of failing inside the
// helper.
QByteArray head(const QString& path, int size) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

// Every file of the folder (hidden ones too), by name, with its page count.
QMap<QString, int> pageCounts(const QString& folder) {
    // Each file name maps to djvu::pageCount of that file. Hidden files are listed too, so a
    // leftover dot-file in the output folder makes the map differ from the expected one.
    QMap<QString, int> counts;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        counts[name] = djvu::pageCount(QDir(folder).filePath(name));
    }
    return counts;
}

// A stand-in converter: quick sources get a small DjVu file at once; sources named
// "slow..." note their process ids and a start mark, then wait for a minute in a helper
// process.
QString slowOrQuick() {
    // Each slow source adds exactly two lines to pids: the shell's own id ($$) and then the id of
    // the background sleep ($!). The started- mark is touched only after both lines are written,
    // so a test that sees the mark finds both ids. wait then blocks on the sleep; after it the
    // script falls through to kWriteDjvu just as a quick source does.
    return QStringLiteral(
               "case \"$(basename \"$4\")\" in\n"
               "  slow*) echo $$ >> \"$HERE/pids\"\n"
               "         sleep 60 & echo $! >> \"$HERE/pids\"\n"
               "         touch \"$HERE/started-$(basename \"$4\")\"\n"
               "         wait ;;\n"
               "esac\n") +
           fake::kWriteDjvu;
}

// Reads the pids file line by line and skips blank lines, so a trailing newline adds no id; every
// other line is parsed as a number.
QList<qint64> processIds(const e2e::FakeProgramFolder& program) {
    QList<qint64> ids;
    for (const QString& line : program.lines(QStringLiteral("pids"))) {
        if (!line.trimmed().isEmpty()) {
            ids << line.trimmed().toLongLong();
        }
    }
    return ids;
}

// Unfinished outputs may be dot-files, so hidden entries are included; an empty list means no
// unfinished output stayed behind.
QStringList partFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

}  // namespace

// run() uses the headless environment, so exit code 0 here shows that --version and --help both
// finish without a window system.
TEST(CommandLine, VersionAndHelpNeedNoWindowSystem) {
    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("tessarine-studio 7.0\n"));

    // The help must name every convert option and the exit code for SIGHUP, while --program-folder
    // and --quit-after-show stay out of it.
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--convert", "--output-dir", "--beside-source", "--extension", "--jobs", "--shard",
          "--skip-existing", "--report", "--timeout", "129 for SIGHUP"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    }
    EXPECT_FALSE(help.out.contains(QStringLiteral("--program-folder")));
    EXPECT_FALSE(help.out.contains(QStringLiteral("--quit-after-show")));
}

TEST(CommandLine, UsageErrorsAndRunsThatCannotStartExitWithTwo) {
    FileTree tree;
    const QString pdf = tree.file(QStringLiteral("in/a.pdf"), "%PDF-1.4");
    const QString noPdfs = tree.file(QStringLiteral("empty/notes.txt"), "x");
    const QString out = tree.folder(QStringLiteral("out"));
    const QString missing = tree.path(QStringLiteral("no such folder"));
    // This empty folder serves both as the only PATH entry and as --program-folder, so no pdf2djvu
    // can be found in the missing-converter case.
    QTemporaryDir emptyProgramFolder;
    QProcessEnvironment noConverterOnPath = headlessEnvironment();
    noConverterOnPath.insert(QStringLiteral("PATH"), emptyProgramFolder.path());

    // env defaults to the headless environment, and only the missing-converter case gives its own.
    struct Case {
        const char* name;
        QStringList arguments;
        QString expectedText;
        QProcessEnvironment env = headlessEnvironment();
    };
    // expectedText is a piece of stderr that names the bad input. For example, both "0/3" and
    // "4/3" are refused with the quoted value, so for N = 3 the index K must lie between 1 and 3.
    // The "folder without matches" case scans a folder that holds only notes.txt.
    const QList<Case> cases = {
        {"unknown option", {"--convert", "--bogus", "--output-dir", out, pdf}, "bogus"},
        {"no output choice", {"--convert", pdf}, "--output-dir"},
        {"both output choices",
         {"--convert", "--output-dir", out, "--beside-source", pdf},
         "--beside-source"},
        {"jobs zero", {"--convert", "--jobs", "0", "--output-dir", out, pdf}, "--jobs"},
        {"jobs not a number", {"--convert", "--jobs", "two", "--output-dir", out, pdf}, "two"},
        {"no paths", {"--convert", "--output-dir", out}, "No files"},
        {"missing output folder", {"--convert", "--output-dir", missing, pdf}, missing},
        {"folder without matches",
         {"--convert", "--output-dir", out, QFileInfo(noPdfs).path()},
         "No files to convert"},
        {"shard zero", {"--convert", "--shard", "0/3", "--output-dir", out, pdf}, "\"0/3\""},
        {"shard past the count",
         {"--convert", "--shard", "4/3", "--output-dir", out, pdf},
         "\"4/3\""},
        {"shard not K/N", {"--convert", "--shard", "x", "--output-dir", out, pdf}, "--shard"},
        {"report in a missing folder",
         {"--convert", "--report", missing + "/report.jsonl", "--output-dir", out, pdf},
         missing + "/report.jsonl"},
        {"missing converter",
         {"--convert", "--program-folder", emptyProgramFolder.path(), "--output-dir", out, pdf},
         "pdf2djvu was not found",
         noConverterOnPath},
    };
    // The same out folder serves every case, so checking that it is still empty after each run
    // shows that a refused run writes nothing at all.
    for (const Case& c : cases) {
        const Outcome outcome = run(c.arguments, c.env);
        EXPECT_FALSE(outcome.crashed) << c.name;
        EXPECT_EQ(outcome.exitCode, 2) << c.name << "\n" << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.expectedText)) << c.name << "\n"
                                                          << outcome.err.toStdString();
        EXPECT_TRUE(QDir(out).isEmpty()) << c.name;
    }
}

TEST(CommandLine, OneOrTwoJobsGiveTheSameDjvuFiles) {
    if (!djvu::toolsInstalled()) {
        GTEST_SKIP() << "pdf2djvu or djvudump is not installed";
    }
    FileTree tree;
    // Two sources named alike: the first in scan order (the folder before its sub-folder)
    // keeps the name, the second gets "(2)".
    writeDocument(tree.path(QStringLiteral("docs/report.pdf")), 1);
    writeDocument(tree.path(QStringLiteral("docs/older/report.pdf")), 3);
    writeDocument(tree.path(QStringLiteral("docs/older/letter.pdf")), 2);
    tree.file(QStringLiteral("docs/notes.txt"), "not a PDF");
    writeDocument(tree.path(QStringLiteral("loose/single file.pdf")), 4);
    // docs is passed with a trailing slash and loose as a single file, so one run mixes a folder
    // scan with a named file. That makes four PDFs in total, because notes.txt is not taken.
    const QString docs = tree.path(QStringLiteral("docs"));
    const QString loose = tree.path(QStringLiteral("loose/single file.pdf"));

    // The page counts tell the two report outputs apart: the 1-page docs/report.pdf must get the
    // plain name and the 3-page docs/older/report.pdf must get "(2)".
    const QMap<QString, int> expected = {
        {"report.djvu", 1}, {"report (2).djvu", 3}, {"letter.djvu", 2}, {"single file.djvu", 4}};
    // Each job count writes into its own out-1 or out-2 folder, and both must equal the same map,
    // so running two jobs in parallel changes neither the names nor the contents.
    for (const char* jobs : {"1", "2"}) {
        const QString out = tree.folder(QStringLiteral("out-") + jobs);
        const Outcome outcome =
            run({"--convert", "--jobs", jobs, "--output-dir", out, docs + u'/', loose});
        EXPECT_EQ(outcome.exitCode, 0) << jobs << "\n" << outcome.err.toStdString();
        EXPECT_EQ(pageCounts(out), expected) << "jobs " << jobs;
        for (const QString& name : expected.keys()) {
            // A DjVu file begins with the 8 bytes "AT&TFORM".
            EXPECT_EQ(head(QDir(out).filePath(name), 8), QByteArray("AT&TFORM"))
                << name.toStdString();
        }
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("Converted 4 of 4 files"))) << jobs;
    }
}

// --extension .dat makes the scan take only .dat files, so skipped.pdf gets no result. With
// --beside-source each result lands in its source's own folder, including the sub-folder b, with
// the extension replaced by .djvu.
TEST(CommandLine, BesideSourceScansForTheGivenExtension) {
    if (!djvu::toolsInstalled()) {
        GTEST_SKIP() << "pdf2djvu or djvudump is not installed";
    }
    FileTree tree;
    writeDocument(tree.path(QStringLiteral("a/first.dat")), 2);
    writeDocument(tree.path(QStringLiteral("a/b/second.dat")), 1);
    writeDocument(tree.path(QStringLiteral("a/skipped.pdf")), 1);

    const Outcome outcome =
        run({"--convert", "--beside-source", "--extension", ".dat", tree.path("a")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(djvu::pageCount(tree.path(QStringLiteral("a/first.djvu"))), 2);
    EXPECT_EQ(djvu::pageCount(tree.path(QStringLiteral("a/b/second.djvu"))), 1);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("a/skipped.djvu"))));
}

TEST(CommandLine, FailedFilesAreNamedWithTheirReasonAndTheRestIsConverted) {
    if (!djvu::toolsInstalled()) {
        GTEST_SKIP() << "pdf2djvu or djvudump is not installed";
    }
    FileTree tree;
    writeDocument(tree.path(QStringLiteral("in/good one.pdf")), 1);
    // The PDF header followed by garbage makes the real converter fail on this file alone.
    const QString corrupt = tree.file(QStringLiteral("in/corrupt.pdf"), "%PDF-1.4\ngarbage\n");
    writeDocument(tree.path(QStringLiteral("in/good two.pdf")), 2);
    // A source that is its own output: refused before the converter runs.
    const QString djvuSource = tree.file(QStringLiteral("in/already.djvu"), "AT&TFORM");

    for (const char* jobs : {"1", "2"}) {
        const QString out = tree.folder(QStringLiteral("out-") + jobs);
        const Outcome outcome =
            run({"--convert", "--jobs", jobs, "--output-dir", out, tree.path("in")});
        // Exit code 1 means the run started but some files failed; the two good files must still
        // be converted.
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
        // section(..., 1) takes the text after "Not converted:\n". Once trimmed, it must be one
        // line starting with the corrupt path and ": ", so the reason follows on the same line and
        // no other file is listed.
        const QString failedLine =
            outcome.err.section(QStringLiteral("Not converted:\n"), 1).trimmed();
        EXPECT_TRUE(failedLine.startsWith(corrupt + QStringLiteral(": ")))
            << failedLine.toStdString();
        EXPECT_FALSE(failedLine.contains(u'\n')) << "only the corrupt file failed";
        EXPECT_EQ(pageCounts(out),
                  (QMap<QString, int>{{"good one.djvu", 1}, {"good two.djvu", 2}}));
    }

    // Given by name with --beside-source, already.djvu would be written over itself. The run
    // refuses it with exit 1. head asks for 16 bytes but the file holds only the 8 it was made
    // with, so an equal result shows the file is unchanged.
    const Outcome same = run({"--convert", "--beside-source", djvuSource});
    EXPECT_EQ(same.exitCode, 1);
    EXPECT_TRUE(same.err.contains(djvuSource + QStringLiteral(": the result would replace")))
        << same.err.toStdString();
    EXPECT_EQ(head(djvuSource, 16), QByteArray("AT&TFORM"));
}

TEST(CommandLine, StopSignalEndsConvertersAndKeepsEarlierResults) {
    struct Case {
        int signal;
        const char* jobs;
        QStringList slow;  // the sources that are running when the signal comes
    };
    // With one job, only slow.pdf is running when SIGINT arrives. With two jobs, slow.pdf and
    // slower.pdf run together when SIGTERM arrives. a.pdf and b.pdf come first and finish at once;
    // d.pdf comes last and never starts.
    const QList<Case> cases = {
        {SIGINT, "1", {"slow.pdf"}},
        {SIGTERM, "2", {"slow.pdf", "slower.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        // Each case gets a fresh program folder, so the pids file and the started- marks do not
        // carry over between cases.
        const e2e::FakeProgramFolder program(slowOrQuick());
        FileTree tree;
        QStringList sources;
        for (const QString& name : QStringList{"a.pdf", "b.pdf"} + c.slow + QStringList{"d.pdf"}) {
            sources << tree.file(QStringLiteral("in/") + name, "%PDF");
        }
        const QString out = tree.folder(QStringLiteral("out"));
        // An earlier result of a file that will be stopped must survive.
        tree.file(QStringLiteral("out/slow.djvu"), "earlier result");

        QProcess process;
        e2e::start(process, QStringList{"--convert", "--jobs", c.jobs, "--program-folder",
                                        program.path(), "--output-dir", out} +
                                sources);
        // Waits up to 30000 ms for the start mark of every slow source, so the signal lands while
        // exactly those converters are running.
        ASSERT_TRUE(fake::waitUntil(
            [&] {
                return std::all_of(c.slow.begin(), c.slow.end(), [&](const QString& name) {
                    return QFileInfo::exists(program.file("started-" + name));
                });
            },
            30000));
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        const Outcome outcome = finish(process);

        EXPECT_FALSE(outcome.crashed);
        // The exit code is 128 plus the signal number, for example 130 for SIGINT (2) and 143 for
        // SIGTERM (15).
        EXPECT_EQ(outcome.exitCode, 128 + c.signal) << outcome.err.toStdString();
        EXPECT_EQ(head(QDir(out).filePath("a.djvu"), 8), QByteArray("AT&TFORM"));
        EXPECT_EQ(head(QDir(out).filePath("b.djvu"), 8), QByteArray("AT&TFORM"));
        // head reads up to 64 bytes and the file holds the 14 bytes of "earlier result", so the
        // whole file is compared: the stopped conversion did not replace it.
        EXPECT_EQ(head(QDir(out).filePath("slow.djvu"), 64), QByteArray("earlier result"));
        EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath("slower.djvu")));
        EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath("d.djvu")));
        EXPECT_EQ(partFiles(out), QStringList());
        const QList<qint64> ids = processIds(program);
        // There are two ids per slow source, the script's shell and its sleep helper.
        EXPECT_EQ(ids.size(), 2 * c.slow.size());
        for (qint64 pid : ids) {
            // The whole group got the signal; a helper may take a moment to act on it.
            EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(pid); }))
                << "converter process " << pid << " still runs";
        }
        // For SIGTERM there are five sources and two slow ones, so the summary must read "2 of 5
        // files converted, 2 stopped while converting". For SIGINT there are four sources and one
        // slow one.
        EXPECT_TRUE(outcome.err.contains(
            QStringLiteral("2 of %1 files converted, %2 stopped while converting")
                .arg(sources.size())
                .arg(c.slow.size())))
            << outcome.err.toStdString();
        // In both cases the last source is d.pdf, which must be listed as not started.
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("Not started:\n  ") + sources.last()));
    }
}
