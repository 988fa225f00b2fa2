// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/ScratchFiles.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The id of a process that has ended (and been reaped), so that nothing runs under it.
qint64 endedProcessId() {
    // Runs /bin/true to its end and returns its id, read while it still runs because processId()
    // gives 0 once no process is running; 0 also comes back when it never starts, and the tests
    // reject that with ASSERT_GT.
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    if (!process.waitForStarted(10000)) {
        return 0;
    }
    const qint64 pid = process.processId();
    process.waitForFinished(10000);
    return pid;
}

// This machine's tag, as the program writes it into its names.
QString hostTag() {
    QString host;
    // Parses a freshly made name with scratchOwner and keeps only the machine tag it writes out,
    // so the tests build names with exactly the tag the program uses; the returned process id is
    // dropped.
    scratchOwner(scratchFileName(), &host);
    return host;
}

QString partName(qint64 pid, const QString& host, const char* letters = "abcd1234") {
    // The second arg call fills %2 and %3 together: for pid 42 and host box it gives
    // .tessarine-42-box-abcd1234.part, the shape scratchOwner reads back.
    return QStringLiteral(".tessarine-%1-%2-%3.part").arg(pid).arg(host, QLatin1String(letters));
}

QStringList sortedEntries(const QString& folder) {
    // Hidden entries are listed so dot-named parts show, and Dirs so folders and links to folders
    // show; sorting makes the comparison independent of directory order.
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

}  // namespace

TEST(ScratchFiles, NamesCarryTheOwnersProcessIdAndMachine) {
    const qint64 self = QCoreApplication::applicationPid();
    const QString name = scratchFileName();
    QString host;
    EXPECT_EQ(scratchOwner(name, &host), self) << name.toStdString();
    EXPECT_TRUE(name.startsWith(QStringLiteral(".tessarine-%1-").arg(self)));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".part")));
    // Two calls in a row give different names, though owner and machine are the same.
    EXPECT_NE(scratchFileName(), name);

    // Only the last part of the template is compared, so where the temporary folder lies does not
    // matter; its trailing XXXXXX marks the letters still to be filled in.
    const QString folder = QFileInfo(scratchFolderTemplate()).fileName();
    EXPECT_EQ(folder, QStringLiteral("tessarine-run-%1-%2-XXXXXX").arg(self).arg(host));

    // Names without both owner and machine, with a suffix after .part, or with a non-numeric owner
    // all read as owner 0.
    for (const QString& other :
         {QStringLiteral(".tessarine-abcd1234.part"), QStringLiteral("a.pdf"),
          QStringLiteral(".tessarine-12-host-abcd1234.part.djvu"),
          QStringLiteral("tessarine-run-x-host-abcdef")}) {
        EXPECT_EQ(scratchOwner(other), 0) << other.toStdString();
    }
}

TEST(ScratchFiles, PartsOfEndedProgramsOnThisMachineAreRemovedOnce) {
    QTemporaryDir dir;
    const qint64 ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const QString host = hostTag();
    const QString stale = partName(ended, host);
    // Each kept name differs from the stale one in one respect: the running test's own id, id 1
    // (the system's first process, which runs on), another machine's tag, no owner, or no scratch
    // form at all.
    const QStringList kept = {
        partName(QCoreApplication::applicationPid(), host),  // this program's own
        partName(1, host),                                   // a program that runs
        partName(ended, host + QStringLiteral("x")),         // another machine's
        QStringLiteral(".tessarine-abcd1234.part"),          // no owner in the name
        QStringLiteral("a.djvu"),
    };
    for (const QString& name : kept + QStringList{stale}) {
        ASSERT_TRUE(fake::writeFile(QDir(dir.path()).filePath(name), "x"));
    }

    // Clears the record of folders already looked at in this run, so the call below scans the
    // folder even if an earlier test did.
    forgetCleanedFolders();
    EXPECT_EQ(removeStaleScratchFiles(dir.path()), 1);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(sortedEntries(dir.path()), expected);

    // Looked at once per program run: a stale part that appears later stays until then.
    ASSERT_TRUE(fake::writeFile(QDir(dir.path()).filePath(stale), "x"));
    // The folder is already marked as cleaned, so the new stale part stays and 0 comes back;
    // forgetting the mark lets the next call remove it.
    EXPECT_EQ(removeStaleScratchFiles(dir.path()), 0);
    forgetCleanedFolders();
    EXPECT_EQ(removeStaleScratchFiles(dir.path()), 1);
}

TEST(ScratchFiles, TemporaryFoldersOfEndedProgramsAreRemoved) {
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    // The program's temp folder (QDir::tempPath) is another folder meanwhile.
    const ScopedEnv tempFolder("TMPDIR", QFile::encodeName(temp.path()));
    const qint64 ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const QString host = hostTag();
    const QString stale = QStringLiteral("tessarine-run-%1-%2-aBcDeF").arg(ended).arg(host);
    const QString running = QStringLiteral("tessarine-run-1-%1-aBcDeF").arg(host);
    for (const QString& folder : {stale, running}) {
        ASSERT_TRUE(QDir(temp.path()).mkpath(folder + QStringLiteral("/sub")));
        ASSERT_TRUE(
            fake::writeFile(QDir(temp.path()).filePath(folder + QStringLiteral("/sub/f")), "x"));
    }
    // A link of that name is never followed.
    ASSERT_TRUE(fake::writeFile(QDir(elsewhere.path()).filePath(QStringLiteral("keep")), "x"));
    const QString link = QStringLiteral("tessarine-run-%1-%2-linkXX").arg(ended).arg(host);
    // The link carries the ended program's id, so only the refusal to follow links keeps it, and
    // the keep file behind it, in place.
    ASSERT_TRUE(QFile::link(elsewhere.path(), QDir(temp.path()).filePath(link)));

    forgetCleanedFolders();
    // Only the stale folder goes, with its sub/f content; the folder of id 1 stays, and the link
    // stays with its target untouched.
    EXPECT_EQ(removeStaleScratchFolders(), 1);
    QStringList expected = {link, running};
    expected.sort();
    EXPECT_EQ(sortedEntries(temp.path()), expected);
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere.path()).filePath(QStringLiteral("keep"))));
}
