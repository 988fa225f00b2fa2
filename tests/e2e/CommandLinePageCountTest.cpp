// SPDX-License-Identifier: GPL-3.0-or-later
// The command line counts its sources' pages in a child process: a stop during a long count
// ends the run and the child at once, instead of waiting for the PDF library.

#include "core/documents/DocumentService.h"
#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The counting child of `parent`: a process of that parent started with the counter's
// argument; 0 when there is none.
qint64 countingChildOf(qint64 parent) {
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : processes) {
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        if (!isNumber) {
            continue;
        }
        const QByteArray stat = fake::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid ...": the name may hold spaces, so read after its end.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        const QByteArray commandLine = fake::readAll(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (fields.size() > 1 && fields[1].toLongLong() == parent &&
            commandLine.contains(kReadDocumentsArgument)) {
            return pid;
        }
    }
    return 0;
}

}  // namespace

TEST(CommandLinePageCount, SigtermDuringALongCountEndsTheRunAndTheCountAtOnce) {
    FileTree tree;
    const QString out = tree.folder("out");
    // A sparse file of 1 GiB that begins like a PDF: the library reads all of it, for a
    // minute or more, before it gives up.
    const QString sparse = tree.file("in/sparse.pdf", "%PDF-1.4\n");
    ASSERT_TRUE(QFile::resize(sparse, qint64{1} << 30));
    const e2e::FakeProgramFolder converter(fake::kWriteDjvu);

    QProcess process;
    e2e::start(process, converter.arguments(out) << sparse);
    qint64 child = 0;
    ASSERT_TRUE(
        fake::waitUntil([&] { return (child = countingChildOf(process.processId())); }, 30000));
    QElapsedTimer stopping;
    stopping.start();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const e2e::Outcome outcome = e2e::finish(process);

    EXPECT_EQ(outcome.exitCode, 128 + SIGTERM) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("Stopped before any file was converted."))
        << outcome.err.toStdString();
    // Neither the count nor its time limit was waited for.
    EXPECT_LT(stopping.elapsed(), kCountTimeLimitMs);
    EXPECT_FALSE(fake::processAlive(child));
    EXPECT_TRUE(QDir(out).isEmpty());
}
