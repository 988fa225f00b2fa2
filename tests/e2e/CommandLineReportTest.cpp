// SPDX-License-Identifier: GPL-3.0-or-later
// The report of the command line (--report) as a careful and a hostile user meet it: a report
// path that names a source or an output is refused before anything is converted, one that is
// no regular file never makes the program wait, every entry the scan leaves out reaches the
// report, and lines that cannot be written fail the run. A stop signal ends the run also while
// nobody reads its error output. Stand-in converters keep these quick.

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/StandIn.h"
#include "support/UndecodableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using e2e::finish;
using e2e::Outcome;
using e2e::run;

// Reads a JSON-lines report into one object per non-empty line. The empty piece after the last
// newline is skipped, and a line that is no JSON object becomes an empty object.
QList<QJsonObject> reportLines(const QString& path) {
    QList<QJsonObject> lines;
    for (const QByteArray& line : fake::readAll(path).split('\n')) {
        if (!line.isEmpty()) {
            lines << QJsonDocument::fromJson(line).object();
        }
    }
    return lines;
}

// The README's query for the files that still fail, as it is written there.
QString readmeFailureQuery() {
    // Reads README.md from the source tree, whose path is fixed at build time.
    const QString readme =
        QString::fromUtf8(fake::readAll(QStringLiteral(TESSARINE_SOURCE_DIR "/README.md")));
    // Captures what stands between the single quotes after "jq -rs", so the query itself can hold
    // no single quote. With no match the result is empty, which the test asserts against.
    const QRegularExpression query(QStringLiteral("jq -rs '([^']*)'"));
    return query.match(readme).captured(1);
}

}  // namespace

TEST(CommandLineReport, AReportThatWouldDamageASourceOrAnOutputIsRefusedBeforeConverting) {
    StandIn converter;
    FileTree tree;
    const QString source = tree.file("g/a.pdf", "%PDF-1.4 source");
    const QString out = tree.folder("out");
    const QByteArray result = fake::kDjvuBytes;
    tree.file("out/a.djvu", result);  // a complete result, newer than its source
    // A hard link gives the source a second name. Its expected refusal, "is a source of the run",
    // shows that the program compares the files themselves, not their paths.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                     QFile::encodeName(tree.path("hard.jsonl")).constData()),
              0);
    // A symbolic link to an output name that does not exist yet; writing through it would create a
    // file in the output folder, which is what the expected message names.
    tree.link("dangling.jsonl", "out/a (2).djvu");

    // Each report path with the words its refusal must hold: the source itself, its hard link, an
    // existing result, the dangling link, and a path in the output folder that nothing exists at.
    const std::vector<std::pair<QString, QString>> cases = {
        {source, "is a source of the run"},
        {tree.path("hard.jsonl"), "is a source of the run"},
        {tree.path("out/a.djvu"), "is an output of the run"},
        {tree.path("dangling.jsonl"), "lies in the output folder"},
        {tree.path("out/a (7).djvu"), "lies in the output folder"},
    };
    for (const auto& [report, problem] : cases) {
        // Each case runs on the whole folder g with --skip-existing and must end with usage code 2
        // and a message that names the problem and asks for another file.
        const Outcome outcome =
            run(converter.arguments(out) << "--skip-existing"
                                         << "--report" << report << tree.path("g"));
        EXPECT_EQ(outcome.exitCode, 2) << report.toStdString() << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.startsWith("tessarine-studio: The report "))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(problem + " ")) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains("; choose another file for --report.\nTry "))
            << outcome.err.toStdString();
    }
    // After all five runs no converter has started, the source and the result keep their bytes,
    // and the output folder, hidden entries included, holds only a.djvu.
    EXPECT_FALSE(converter.anyStarted());
    EXPECT_EQ(fake::readAll(source), "%PDF-1.4 source");
    EXPECT_EQ(fake::readAll(tree.path("out/a.djvu")), result);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"a.djvu"}));
}

TEST(CommandLineReport, AReportThatIsNoRegularFileIsRefusedWithoutWaiting) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    const QString source = tree.file("g/a.pdf", "%PDF");
    const QString fifo = tree.path("report.fifo");
    // A FIFO with no reader: opening it for writing would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // /dev/full is a character device rather than a regular file, so it must be refused as well.
    for (const QString& report : {fifo, QStringLiteral("/dev/full")}) {
        QProcess process;
        e2e::start(process, converter.arguments(out) << "--report" << report << source);
        // Without a reader the open of a FIFO waits for ever; a stop signal must end it too.
        const bool ended = process.waitForFinished(30000);
        // After 30 seconds the run is stopped with SIGTERM so the test cannot hang; ended still
        // records that it did not finish on its own.
        if (!ended) {
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        }
        const Outcome outcome = finish(process);
        EXPECT_TRUE(ended) << report.toStdString();
        // Both paths are usage errors: exit code 2, with "not a regular file" after the path.
        EXPECT_EQ(outcome.exitCode, 2) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(report + ": not a regular file\n"))
            << outcome.err.toStdString();
    }
    EXPECT_FALSE(converter.anyStarted());
}

TEST(CommandLineReport, EveryEntryTheScanLeavesOutReachesTheReport) {
    StandIn converter;
    FileTree tree;
    const QString in = tree.folder("in");
    const QString out = tree.folder("out");
    tree.file("in/good.pdf", "%PDF");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("in/fifo.pdf")).constData(), 0600), 0);
    const UndecodableFile undecodable(in);  // bad\xff.pdf
    ASSERT_TRUE(undecodable.made());
    // A second name with a byte that is not valid UTF-8. It is made from raw bytes because a
    // QString cannot hold that name, and it is removed after the run.
    const QByteArray other = QFile::encodeName(in) + "/bad\xfe.pdf";
    // O_CREAT without O_EXCL: an empty file is created, or an existing one is opened.
    const int fd = ::open(other.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString report = tree.path("report.jsonl");

    const Outcome outcome = run(converter.arguments(out) << "--report" << report << in);
    ::unlink(other.constData());

    // Exit code 1: the run went ahead, but some entries were left out.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    // On the terminal the names show their bytes as `ls` does.
    EXPECT_TRUE(outcome.err.contains("tessarine-studio: left out file $'" + in +
                                     "/bad\\377.pdf': the file name is not valid UTF-8"))
        << outcome.err.toStdString();
    const QList<QJsonObject> lines = reportLines(report);
    // Four lines: one for good.pdf and one for each of the three entries left out.
    ASSERT_EQ(lines.size(), 4) << fake::readAll(report).toStdString();
    QStringList leftOut;
    for (const QJsonObject& line : lines) {
        if (line["status"].toString() == "left out") {
            leftOut << line["source"].toString() + ": " + line["reason"].toString();
            // Entries left out have no output path in the report.
            EXPECT_EQ(line["output"].toString(), QString());
        }
    }
    leftOut.sort();
    // In the report the bytes appear as \xfe and \xff escapes and the reason ends with "; rename
    // it", unlike the $'...\377...' form on the terminal. The list is sorted first, so the scan's
    // order does not matter.
    EXPECT_EQ(leftOut,
              QStringList({in + "/bad\\xfe.pdf: the file name is not valid UTF-8; rename it",
                           in + "/bad\\xff.pdf: the file name is not valid UTF-8; rename it",
                           in + "/fifo.pdf: not a regular file"}));

    // The README's query for what still fails names them.
    const QString query = readmeFailureQuery();
    ASSERT_FALSE(query.isEmpty());
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-rs"), query, report});
    // The skip comes only after the report checks above have run, so a missing jq skips just the
    // README query.
    if (!jq.waitForStarted(10000)) {
        GTEST_SKIP() << "jq is not installed";
    }
    jq.waitForFinished(30000);
    EXPECT_EQ(jq.exitCode(), 0) << jq.readAllStandardError().toStdString();
    // The query's output, one line per failing entry, must equal the "source: reason" lines built
    // above; good.pdf was converted and is in neither list.
    QStringList failing =
        QString::fromUtf8(jq.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    failing.sort();
    EXPECT_EQ(failing, leftOut);
}

TEST(CommandLineReport, LinesThatCannotBeWrittenAreCountedAndFailTheRun) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    const QStringList sources = {tree.file("g/a.pdf", "%PDF"), tree.file("g/b.pdf", "%PDF")};

    QProcess process;
    // With --report - the report goes to standard output, here /dev/full, where every write fails
    // with "No space left on device".
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    e2e::start(process, converter.arguments(out) << "--report"
                                                 << "-" << sources);
    const Outcome outcome = finish(process);

    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    // Both files convert and their results exist, yet the run ends with 1 because both report
    // lines were lost.
    EXPECT_TRUE(outcome.err.contains("Converted 2 of 2 files")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(
        "The report (standard output) lost 2 of 2 lines: No space left on device.\n"))
        << outcome.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"a.djvu", "b.djvu"}));
}

TEST(CommandLineReport, AStopSignalEndsTheRunWhileNobodyReadsItsErrorOutput) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    // Enough output to fill a small pipe: one long line per file.
    for (int i = 0; i < 60; ++i) {
        // Sixty names, each with forty x's, give one long line of output per file, more than a
        // 4096-byte pipe holds.
        tree.file(QStringLiteral("g/%1-a-name-long-enough-to-fill-the-pipe-soon-%2.pdf")
                      .arg(i)
                      .arg(QString(40, u'x')),
                  "%PDF");
    }
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of other children; dup2 in the child clears that flag on the
    // new standard error, so the program can still write there. The pipe is then shrunk to 4096
    // bytes so it fills after a few files.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    const int writeEnd = pipeFds[1];
    QProcess process;
    // Runs in the child before exec: its standard error becomes the pipe's write end, which the
    // test never reads from.
    process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDERR_FILENO); });
    e2e::start(process, converter.arguments(out) << "--jobs"
                                                 << "1" << tree.path("g"));
    ::close(pipeFds[1]);
    // The program waits in a write once the pipe is full.
    const bool full = fake::waitUntil(
        [&] {
            int queued = 0;
            ::ioctl(pipeFds[0], FIONREAD, &queued);
            // FIONREAD gives the bytes waiting in the pipe; 3000 of 4096 counts as full enough
            // that the program's next writes block.
            return queued >= 3000;
        },
        60000);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(30000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ::close(pipeFds[0]);

    // Checked only after the pipe is closed and the process has been reaped, so a failure here
    // leaves nothing running.
    ASSERT_TRUE(full);
    EXPECT_TRUE(ended);
    // 143 is 128 plus SIGTERM's 15, reached through a normal exit: the program handles the signal
    // and exits on its own, even while blocked writing to a full pipe.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 143);
}
