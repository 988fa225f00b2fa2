// SPDX-License-Identifier: GPL-3.0-or-later
// The command line under faults and hostile input: what a scan leaves out is named, nothing
// hangs, signals and a killed program leave nothing behind, and no result replaces a source
// of the run or a file that another run wrote. Stand-in converters keep these quick; one
// case converts with the real pdf2djvu.

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/OverlongPath.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/Sorted.h"
#include "support/StandIn.h"
#include "support/UndecodableFile.h"

#include "pdfgen/PdfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using e2e::finish;
using e2e::headlessEnvironment;
using e2e::Outcome;
using e2e::run;
using e2e::start;

// Sorted names of every entry, including folders and hidden entries but not "." and "..". Leftover
// dot-parts and temporary folders therefore show up in comparisons.
QStringList entries(const QString& folder) {
    return sorted(
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Polls until none of the ids is alive. It returns false if waitUntil gives up first, so a process
// that ignored its signal fails the check.
bool allEnded(const QList<qint64>& ids) {
    return fake::waitUntil([&] {
        return std::none_of(ids.begin(), ids.end(),
                            [](qint64 pid) { return fake::processAlive(pid); });
    });
}

// The last four bytes of the output. The two-run test expects them to hold the TAG value of the
// run that wrote the file.
QByteArray djvuTag(const QString& path) {
    return fake::readAll(path).right(4);
}

}  // namespace

// A folder that cannot be read is among what the scan leaves out: root may read every
// folder, so this runs as an unprivileged user (make test runs it so when it is root).
TEST(CommandLineTrust, WhatTheScanLeavesOutIsNamedCountedAndFailsTheRun) {
    // An effective user id of 0 would read the mode-0 folder below, and then the expected
    // "Permission denied" line would never appear.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may read every folder; run as an unprivileged user "
                        "(tests/run-unprivileged.sh)";
    }
    StandIn converter;
    FileTree tree;
    const QString in = tree.folder("in");
    const QString out = tree.folder("out");
    // Names that are legal on Linux are converted.
    tree.file("in/good.pdf", "%PDF");
    tree.file("in/q?.pdf", "%PDF");
    tree.file("in/star*.pdf", "%PDF");
    tree.file("in/tab\tsub/t.pdf", "%PDF");
    tree.file("in/new\nline/n.pdf", "%PDF");
    // Entries the scan cannot take.
    const UndecodableFile undecodable(in);
    ASSERT_TRUE(undecodable.made());
    // mkfifo returns 0 on success. A FIFO named .pdf matches the scanned extension but is not a
    // regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("in/fifo.pdf")).constData(), 0600), 0);
    tree.folder("in/long");
    const OverlongPath deep(tree.path("in/long"));
    ASSERT_TRUE(deep.made());
    // hidden.pdf sits inside a folder whose mode is then set to 0, so the scan cannot list that
    // folder.
    tree.file("in/locked/hidden.pdf", "%PDF");
    ::chmod(QFile::encodeName(tree.path("in/locked")).constData(), 0);

    // The mode is set back to 0755 right after the run so that the files inside can be removed
    // again.
    const Outcome outcome = run(converter.arguments(out) << in);
    ::chmod(QFile::encodeName(tree.path("in/locked")).constData(), 0755);

    // Exit code 1 even though every file found was converted: leaving entries out fails the run.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    // The name that is not UTF-8 is shown with its bytes, as `ls` shows it.
    const QStringList named = {
        "left out file $'" + in + "/bad\\377.pdf': the file name is not valid UTF-8; rename it",
        "left out file " + in + "/fifo.pdf: not a regular file",
        "left out folder " + in + "/locked: Permission denied",
    };
    for (const QString& line : named) {
        EXPECT_TRUE(outcome.err.contains(line + u'\n')) << line.toStdString() << "\nin\n"
                                                        << outcome.err.toStdString();
    }
    EXPECT_TRUE(outcome.err.contains(
        QRegularExpression("left out folder " + QRegularExpression::escape(in) +
                           "/long/d+(/d+)*: the path is longer than the system allows\n")))
        << outcome.err.toStdString();
    // The three named lines plus the overlong folder give 4 left out. good, q?, star*, t and n
    // give 5 converted. "Converted 5 of 5" shows that the left-out entries are not counted among
    // the files.
    const int leftOut = static_cast<int>(named.size()) + 1;
    const int converted = 5;
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("Converted %1 of %1 files").arg(converted)))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("; %1 left out by the scan.").arg(leftOut)))
        << outcome.err.toStdString();
    // The ? and * reach the output names unchanged. t.djvu and n.djvu land directly in out even
    // though their folders' names hold a tab and a newline.
    for (const char* name : {"good.djvu", "q?.djvu", "star*.djvu", "t.djvu", "n.djvu"}) {
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(name))) << name;
    }
}

TEST(CommandLineTrust, FilesGivenByNameThatCannotBeConvertedFailAtOnce) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    const QString fifo = tree.path("fifo.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const UndecodableFile undecodable(tree.path());
    ASSERT_TRUE(undecodable.made());
    const QString good = tree.file("good.pdf", "%PDF");

    // The undecodable name reaches the program as the bytes it has on disk: xargs hands
    // them over unchanged.
    const QByteArray nameBytes = QFile::encodeName(tree.path()) + "/bad\xff.pdf";
    // Every argument is written NUL-terminated for xargs -0: the program's arguments as UTF-8, and
    // the undecodable name last as its raw bytes, which a QStringList could not carry.
    QByteArray argumentBytes;
    const QStringList arguments = converter.arguments(out) << fifo << good;
    for (const QString& argument : arguments) {
        argumentBytes += argument.toUtf8() + '\0';
    }
    argumentBytes += nameBytes + '\0';
    const QString argumentFile = tree.file("arguments", argumentBytes);
    QProcess process;
    // xargs -a reads the argument file and runs the program with all the arguments it holds.
    e2e::startOther(process, QStringLiteral("xargs"),
                    {QStringLiteral("-0"), QStringLiteral("-a"), argumentFile, e2e::programPath()});
    const Outcome outcome = finish(process);

    // xargs ends with 123 when the program ended with 1 to 125.
    EXPECT_EQ(outcome.exitCode, 123) << outcome.err.toStdString();
    // A FIFO given by name is refused with its reason, just as in a scan.
    EXPECT_TRUE(outcome.err.contains(fifo + ": not a regular file\n")) << outcome.err.toStdString();
    // Given by name, the bad byte appears as the replacement character U+FFFD, not in the $'...'
    // form the scan uses.
    const QString badText = tree.path() + "/bad" + QChar(QChar::ReplacementCharacter) + ".pdf";
    EXPECT_TRUE(outcome.err.contains(badText + ": the file name is not valid UTF-8; rename it\n"))
        << outcome.err.toStdString();
    // Only good.pdf reached the converter: the refused names were dropped before any conversion
    // started.
    EXPECT_EQ(converter.started(), QStringList({"good.pdf"}));
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath("good.djvu")));
}

TEST(CommandLineTrust, SighupStopsTheRunLikeSigterm) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    // temp is handed to headlessEnvironment, and the test expects the run's temporary folder to be
    // made inside it, where entries(temp) can see it.
    const QString temp = tree.folder("temp");
    tree.file("out/slow.djvu", "earlier result");
    const QStringList sources = {tree.file("in/a.pdf", "%PDF"), tree.file("in/slow.pdf", "%PDF"),
                                 tree.file("in/d.pdf", "%PDF")};

    QProcess process;
    start(process,
          converter.arguments(out) << "--jobs"
                                   << "1" << sources,
          headlessEnvironment(temp));
    // The signal must come while slow.pdf converts and its single temporary folder exists, so the
    // test can check that both the part and the folder are removed.
    ASSERT_TRUE(converter.waitUntilStarted("slow.pdf"));
    ASSERT_EQ(converter.tempFolders().size(), 1);
    ASSERT_TRUE(QFileInfo(converter.tempFolders()[0]).isDir());
    ::kill(static_cast<pid_t>(process.processId()), SIGHUP);
    const Outcome outcome = finish(process);

    EXPECT_FALSE(outcome.crashed);
    // 129 is 128 plus SIGHUP's number, 1.
    EXPECT_EQ(outcome.exitCode, 129) << outcome.err.toStdString();
    EXPECT_TRUE(allEnded(converter.processIds()));
    EXPECT_EQ(fake::readAll(QDir(out).filePath("slow.djvu")), "earlier result");
    // a.djvu is finished, slow.djvu keeps its earlier content, d.pdf never started and no part is
    // left; an empty temp shows the run's temporary folder was removed.
    EXPECT_EQ(entries(out), QStringList({"a.djvu", "slow.djvu"}));
    EXPECT_EQ(entries(temp), QStringList());
}

TEST(CommandLineTrust, AfterSigkillTheConverterEndsAndTheNextRunRemovesWhatWasLeft) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    const QString temp = tree.folder("temp");
    const QString slow = tree.file("in/slow.pdf", "%PDF");

    QProcess process;
    start(process, converter.arguments(out) << slow, headlessEnvironment(temp));
    ASSERT_TRUE(converter.waitUntilStarted("slow.pdf"));
    // The pid is saved before the kill, because the leftovers below are named after it.
    const qint64 program = process.processId();
    ::kill(static_cast<pid_t>(program), SIGKILL);
    finish(process);

    // The converter ends with the program.
    ASSERT_EQ(converter.processIds().size(), 2);
    // Only the first id, the converter itself, must end. The second is its helper, which is not
    // the program's child and is killed at the end of the test.
    EXPECT_TRUE(allEnded(converter.processIds().mid(0, 1)));
    // The unfinished output and the temporary folder stay, both named after the program.
    const QStringList parts = fake::leftoverParts(out);
    ASSERT_EQ(parts.size(), 1);
    // The unfinished output is named ".tessarine-<pid>-...", so a later run can tell whose part it
    // is.
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral(".tessarine-%1-").arg(program)))
        << parts[0].toStdString();
    ASSERT_EQ(entries(temp).size(), 1);
    EXPECT_TRUE(entries(temp)[0].startsWith(QStringLiteral("tessarine-run-%1-").arg(program)));

    // A part of a program that still runs (this test) is left alone.
    const QString host = parts[0].section(u'-', 2, 2);
    // A part carrying this test's own pid, which is still running, must survive the next run's
    // cleanup.
    const QString live = QStringLiteral(".tessarine-%1-%2-abcd1234.part")
                             .arg(QCoreApplication::applicationPid())
                             .arg(host);
    ASSERT_TRUE(fake::writeFile(QDir(out).filePath(live), ""));

    // The next run shares the same temp and out folders. It must remove the killed run's part and
    // temporary folder but keep the live part.
    const Outcome next =
        run(converter.arguments(out) << tree.file("in/b.pdf", "%PDF"), headlessEnvironment(temp));
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    // In sorted order the dot-name comes before "b.djvu", since '.' sorts before 'b'.
    EXPECT_EQ(entries(out), QStringList({live, "b.djvu"}));
    EXPECT_EQ(entries(temp), QStringList());

    // The helper the converter started (in its process group) is not the program's child:
    // it runs on until it ends by itself.
    for (qint64 pid : converter.processIds().mid(1)) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

TEST(CommandLineTrust, TimeoutStopsAHungConverterAndTheRunGoesOn) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    const QStringList sources = {tree.file("in/slow.pdf", "%PDF"), tree.file("in/b.pdf", "%PDF")};

    // With a one-second timeout and one job, slow.pdf is stopped and reported as "stopped after 1
    // s". b.pdf still converts afterwards, and the failure gives exit 1.
    const Outcome outcome = run(converter.arguments(out) << "--timeout"
                                                         << "1"
                                                         << "--jobs"
                                                         << "1" << sources);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(sources[0] + ": stopped after 1 s\n"))
        << outcome.err.toStdString();
    EXPECT_TRUE(allEnded(converter.processIds()));
    // out holds only b.djvu: the stopped file leaves neither a result nor a part.
    EXPECT_EQ(entries(out), QStringList({"b.djvu"}));

    // A timeout of 0 is a usage error and exits with 2.
    const Outcome usage = run(converter.arguments(out) << "--timeout"
                                                       << "0" << sources);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains("--timeout")) << usage.err.toStdString();
}

TEST(CommandLineTrust, ShortOfFileDescriptorsConvertersWaitInsteadOfFailing) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    QStringList sources;
    for (int i = 0; i < 200; ++i) {
        sources << tree.file(QStringLiteral("in/f%1.pdf").arg(i), "%PDF");
    }
    QProcess process;
    // Runs in the child before the program starts. Only the soft limit on open files is lowered,
    // to 128, and the hard limit stays as it was.
    process.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 128;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    // 100 jobs against a 128-descriptor soft limit: all 200 files must still be converted with
    // exit 0 rather than fail for lack of descriptors.
    start(process, converter.arguments(out) << "--jobs"
                                            << "100" << QStringLiteral("%1/in").arg(tree.path()));
    const Outcome outcome = finish(process);
    // right(2000) keeps only the last 2000 characters of stderr in a failure message.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.right(2000).toStdString();
    EXPECT_TRUE(outcome.err.contains("Converted 200 of 200 files"))
        << outcome.err.right(2000).toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 200);
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());
}

TEST(CommandLineTrust, TheSameFolderTwiceConvertsEachFileOnce) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    tree.file("g/x.pdf", "%PDF");
    tree.file("g/sub/y.pdf", "%PDF");
    tree.link("glink", "g");

    // g is given twice and once more through the link glink. That makes 3 paths with 2 files each,
    // for a count of 6, but the converter must start x.pdf and y.pdf only once each, and no "(2)"
    // copies may appear.
    const Outcome outcome =
        run(converter.arguments(out) << tree.path("g") << tree.path("g") << tree.path("glink"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("Converted 6 of 6 files")) << outcome.err.toStdString();
    EXPECT_EQ(entries(out), QStringList({"x.djvu", "y.djvu"}));
    QStringList started = converter.started();
    started.sort();
    EXPECT_EQ(started, QStringList({"x.pdf", "y.pdf"}));
}

TEST(CommandLineTrust, TwoRunsIntoOneFolderKeepBothResults) {
    StandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    const QString first = tree.file("one/hold.pdf", "%PDF");
    const QString second = tree.file("two/hold.pdf", "%PDF");

    // The first run claims "hold.djvu" while no such file exists, then waits.
    QProcessEnvironment envA = headlessEnvironment();
    envA.insert("TAG", "AAAA");
    QProcess runA;
    start(runA, converter.arguments(out) << first, envA);
    ASSERT_TRUE(converter.waitUntilStarted("hold.pdf"));
    // Meanwhile a second run writes "hold.djvu" and ends.
    QFile::remove(converter.file("started-hold.pdf"));
    QProcessEnvironment envB = headlessEnvironment();
    envB.insert("TAG", "BBBB");
    QProcess runB;
    start(runB, converter.arguments(out) << second, envB);
    // The start mark was removed after run A started, so this wait sees run B's converter.
    ASSERT_TRUE(converter.waitUntilStarted("hold.pdf"));
    fake::writeFile(converter.file("go"), "");
    const Outcome b = finish(runB);
    const Outcome a = finish(runA);

    EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
    EXPECT_EQ(b.exitCode, 0) << b.err.toStdString();
    // Whichever finished first keeps the name; the other takes the next free one.
    const QString plain = QDir(out).filePath("hold.djvu");
    const QString numbered = QDir(out).filePath("hold (2).djvu");
    // Sorted, "hold (2).djvu" comes before "hold.djvu" because a space (0x20) sorts before '.'
    // (0x2E).
    EXPECT_EQ(entries(out), QStringList({"hold (2).djvu", "hold.djvu"}));
    // Each file carries a different run's tag, so neither run overwrote the other's result.
    EXPECT_EQ(QSet<QByteArray>({djvuTag(plain), djvuTag(numbered)}),
              QSet<QByteArray>({"AAAA", "BBBB"}));
    // The run whose tag sits in the numbered file must report the renamed path after "-> ".
    const Outcome& numberedRun = djvuTag(numbered) == "AAAA" ? a : b;
    EXPECT_TRUE(numberedRun.err.contains("-> " + numbered)) << numberedRun.err.toStdString();
}

TEST(CommandLineTrust, AResultNeverReplacesASourceOfTheRun) {
    if (QStandardPaths::findExecutable("pdf2djvu").isEmpty() ||
        QStandardPaths::findExecutable("djvudump").isEmpty()) {
        GTEST_SKIP() << "pdf2djvu or djvudump is not installed";
    }
    FileTree tree;
    tree.folder("g");
    QString error;
    ASSERT_TRUE(pdfgen::writePdf(tree.path("g/x.pdf"), pdfgen::simpleDocument(1, "x"), &error));
    ASSERT_TRUE(pdfgen::writePdf(tree.path("book.pdf"), pdfgen::simpleDocument(3, "b"), &error));
    // The user's own three-page x.djvu lies beside x.pdf.
    const Outcome made = run({"--convert", "--output-dir", tree.path("g"), tree.path("book.pdf")});
    // The real converter turns the 3-page book.pdf into g/book.djvu, which is renamed to x.djvu
    // and saved in own for the check below.
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_TRUE(QFile::rename(tree.path("g/book.djvu"), tree.path("g/x.djvu")));
    const QByteArray own = fake::readAll(tree.path("g/x.djvu"));

    // With --extension * the scan takes every file in g, x.djvu included. x.djvu cannot be
    // converted onto itself, so the run exits 1, and x.pdf's result goes to "x (2).djvu".
    const Outcome outcome =
        run({"--convert", "--beside-source", "--extension", "*", tree.path("g")});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(tree.path("g/x.djvu") + ": the result would replace"))
        << outcome.err.toStdString();
    EXPECT_EQ(fake::readAll(tree.path("g/x.djvu")), own);
    QProcess dump;
    // FORM:DJVU is the form of a single-page DjVu document, which is what the 1-page x.pdf gives.
    dump.start("djvudump", {tree.path("g/x (2).djvu")});
    dump.waitForFinished(30000);
    EXPECT_TRUE(dump.readAllStandardOutput().contains("FORM:DJVU"));
}
