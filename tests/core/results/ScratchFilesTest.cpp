// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ScratchFiles.h"

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ForeignEntries.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/Sorted.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

#include <sys/stat.h>

namespace {

// The id of a process that has ended (and been reaped), so that nothing runs under it.
qint64 endedProcessId() {
    // Starts a program that ends at once, so that its id belongs to a process that has finished.
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    // 0 stands for no id, and each caller asserts against it.
    if (!process.waitForStarted(10000)) {
        return 0;
    }
    // The id is read before waiting, since QProcess reports 0 once the process has ended.
    const qint64 pid = process.processId();
    // Waiting for the process reaps it, so the id no longer names a live process.
    process.waitForFinished(10000);
    return pid;
}

// This machine's tag, as the program writes it into its names.
QString hostTag() {
    // The tag is not computed here but read back out of a fresh scratch name, so the tests use
    // exactly what the program itself writes.
    QString host;
    scratchOwner(scratchFileName(), &host);
    return host;
}

QString partName(qint64 pid, const QString& host, const char* letters = "abcd1234") {
    // Host and letters are filled in by one arg call, so a "%3" inside the host cannot be replaced
    // by the letters.
    return QStringLiteral(".tessarine-%1-%2-%3.part").arg(pid).arg(host, QLatin1String(letters));
}

QStringList sortedEntries(const QString& folder) {
    // Hidden entries are included because scratch parts begin with a dot.
    return sorted(
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot));
}

// True when anything (a link too) lies at the path.
bool entryExists(const QString& path) {
    // lstat does not follow links, so a link is found itself, even when it points nowhere.
    struct stat state {};
    return ::lstat(QFile::encodeName(path).constData(), &state) == 0;
}

}  // namespace

TEST(ScratchFiles, NamesCarryTheOwnersProcessIdAndMachine) {
    const qint64 self = QCoreApplication::applicationPid();
    const QString name = scratchFileName();
    QString host;
    // scratchOwner parses the name back into the pid and fills in the host tag.
    EXPECT_EQ(scratchOwner(name, &host), self) << name.toStdString();
    EXPECT_TRUE(name.startsWith(QStringLiteral(".tessarine-%1-").arg(self)));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".part")));
    // Each call gives a new name, even within the same process.
    EXPECT_NE(scratchFileName(), name);

    // The last six characters, XXXXXX, are left for QTemporaryDir to fill. Before them stand the
    // same pid and host tag as in part names.
    const QString folder = QFileInfo(scratchFolderTemplate()).fileName();
    EXPECT_EQ(folder, QStringLiteral("tessarine-run-%1-%2-XXXXXX").arg(self).arg(host));

    // None of these yields an owner: one has no pid and host, one is not a scratch name, one has a
    // suffix after .part, and one has a pid that is not a number.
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
    // An ended process's id together with this machine's tag is the only combination here that the
    // clean-up removes.
    const QString stale = partName(ended, host);
    // Process id 1 always runs on a Unix system, so its part counts as in use.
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

    // Clears the memory of folders already cleaned in this run, so that earlier tests cannot hide
    // this one.
    forgetCleanedFolders();
    // The return value counts the removed entries; only the stale part is removed.
    EXPECT_EQ(removeStaleScratchFiles(dir.path()), 1);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(sortedEntries(dir.path()), expected);

    // Looked at once per program run: a stale part that appears later stays until then.
    ASSERT_TRUE(fake::writeFile(QDir(dir.path()).filePath(stale), "x"));
    // The folder was already cleaned in this run, so the new stale part is left alone and 0 is
    // returned until the memory is cleared.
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
    // The trailing six letters take the place of the template's XXXXXX.
    const QString stale = QStringLiteral("tessarine-run-%1-%2-aBcDeF").arg(ended).arg(host);
    const QString running = QStringLiteral("tessarine-run-1-%1-aBcDeF").arg(host);
    for (const QString& folder : {stale, running}) {
        // Each folder gets a subfolder holding a file, so removing the stale one has to go below
        // its top level.
        ASSERT_TRUE(QDir(temp.path()).mkpath(folder + QStringLiteral("/sub")));
        ASSERT_TRUE(
            fake::writeFile(QDir(temp.path()).filePath(folder + QStringLiteral("/sub/f")), "x"));
    }
    // A link of that name is never followed.
    ASSERT_TRUE(fake::writeFile(QDir(elsewhere.path()).filePath(QStringLiteral("keep")), "x"));
    // Named like a stale folder of an ended run, but it is a link to the other temporary folder.
    const QString link = QStringLiteral("tessarine-run-%1-%2-linkXX").arg(ended).arg(host);
    ASSERT_TRUE(QFile::link(elsewhere.path(), QDir(temp.path()).filePath(link)));

    forgetCleanedFolders();
    // Only the stale folder counts; the running one and the link stay.
    EXPECT_EQ(removeStaleScratchFolders(), 1);
    QStringList expected = {link, running};
    expected.sort();
    EXPECT_EQ(sortedEntries(temp.path()), expected);
    // The file behind the link survives, so nothing was removed through the link.
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere.path()).filePath(QStringLiteral("keep"))));
}

// Host names that differ anywhere get different tags, whatever their length, and every tag
// makes names that are valid file names and read back.
TEST(ScratchFiles, HostTagCoversTheWholeHostName) {
    // Three 63-character labels, one 61-character label and three dots make 253 characters.
    const QString label63(63, u'a');
    const QString longest = label63 + u'.' + label63 + u'.' + label63 + u'.' + QString(61, u'd');
    // Differs only in its last character, so a tag built from just a prefix would give both names
    // the same tag.
    const QString longestOther = longest.chopped(1) + u'e';
    // The two replicas share a machine id and differ only at the end of the host name. The same
    // host name appears again with another id, and some rows have no id or no host name.
    const struct {
        const char* name;
        QString host;
        QByteArray machineId;
    } machines[] = {
        {"replica x2x7k", "pdf-convert-worker-5d8f7c9b4-x2x7k", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"replica q9z8m", "pdf-convert-worker-5d8f7c9b4-q9z8m", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
        {"longest host name", longest, "id"},
        {"longest, other last letter", longestOther, "id"},
        {"same name, other machine", "pdf-convert-worker-5d8f7c9b4-x2x7k", "another id"},
        {"no machine id", "worker", ""},
        {"dots and capitals", "Build.Example.ORG", ""},
        {"not ASCII", QStringLiteral("rechner-m\u00fcller"), ""},
        {"no host name", "", ""},
    };
    QSet<QString> tags;
    for (const auto& m : machines) {
        SCOPED_TRACE(m.name);
        const QString tag = scratchHostTag(m.host, m.machineId);
        tags.insert(tag);
        // A seven-digit pid is placed next to each tag, so the length check covers a long pid
        // together with the longest host name.
        const QString part = partName(4194304, tag);
        const QString folder = QStringLiteral("tessarine-run-4194304-%1-aBcDeF").arg(tag);
        for (const QString& name : {part, folder}) {
            // 255 bytes is the common limit for a single file name, and encodeName gives the bytes
            // the file system sees.
            EXPECT_LE(QFile::encodeName(name).size(), 255) << name.toStdString();
            EXPECT_FALSE(name.contains(u'/'));
            QString host;
            // Each name must parse back to the same pid and tag, however the tag looks.
            EXPECT_EQ(scratchOwner(name, &host), 4194304) << name.toStdString();
            EXPECT_EQ(host, tag);
        }
    }
    // Every row gave a tag of its own, including the rows with an empty host name or an empty id.
    EXPECT_EQ(tags.size(), static_cast<int>(std::size(machines)));
    // Host names do not tell capitals apart.
    EXPECT_EQ(scratchHostTag("Worker-1", "id"), scratchHostTag("worker-1", "id"));
    // This machine writes its own tag.
    EXPECT_EQ(hostTag(), scratchHostTag(QSysInfo::machineHostName(), QSysInfo::machineUniqueId()));
}

// Who else writes in the temp folder and in an output folder, and what a run's clean-up
// does with it. Entries replaced while the clean-up runs are the subject of TreeRemovalTest.
TEST(ScratchFiles, CleanUpRemovesOnlyThisUsersStaleEntriesOfThisMachine) {
    FileTree tree;
    const QString temp = tree.folder("temp");
    const QString out = tree.folder("out");
    tree.file("documents/letter.odt", "keep");
    tree.file("documents/thesis/chapter.tex", "keep");
    // Taken now, so that the end of the test can show the documents folder neither lost nor gained
    // an entry.
    const QStringList documents = listing(tree.path("documents"));
    const ScopedEnv tempFolder("TMPDIR", QFile::encodeName(temp));
    const qint64 ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const QString host = hostTag();
    // This gives another machine's tag, built from a host name other than this one's.
    const QString otherHost = scratchHostTag("pdf-convert-worker-5d8f7c9b4-q9z8m", "");
    // A pid of 0 picks the ended process and an empty tag picks this machine's, so rows only spell
    // out what differs.
    const auto staleFolder = [&](const char* letters, qint64 pid = 0, QString tag = QString()) {
        return QStringLiteral("temp/tessarine-run-%1-%2-%3")
            .arg(pid ? pid : ended)
            .arg(tag.isEmpty() ? host : tag, QLatin1String(letters));
    };
    const auto stalePart = [&](const char* letters, qint64 pid = 0, QString tag = QString()) {
        return "out/" + partName(pid ? pid : ended, tag.isEmpty() ? host : tag, letters);
    };

    // Declared after the tree, it is destroyed first, so the tmpfs is unmounted before the tree is
    // removed.
    std::unique_ptr<ScopedTmpfs> mount;
    // Each row holds a description, the entry to check afterwards, how to make it, and whether the
    // clean-up must remove it. make returns false where the entry cannot be built here.
    const struct {
        const char* who;
        QString entry;  // below the tree
        std::function<bool()> make;
        bool removed;
    } rows[] = {
        {"this user's stale folder", staleFolder("AAAAAA"),
         [&] { return !tree.file(staleFolder("AAAAAA") + "/sub/f").isEmpty(); }, true},
        {"this user's stale part (or the user's file of that name)", stalePart("aaaaaaaa"),
         [&] { return !tree.file(stalePart("aaaaaaaa")).isEmpty(); }, true},
        {"another user's stale folder", staleFolder("BBBBBB"),
         [&] {
             // Giving an entry to another user needs root; without root the row is neither made
             // nor checked.
             return isRoot() && !tree.file(staleFolder("BBBBBB") + "/f").isEmpty() &&
                    giveToOtherUser(tree.path(staleFolder("BBBBBB")));
         },
         false},
        {"another user's stale part", stalePart("bbbbbbbb"),
         [&] { return isRoot() && giveToOtherUser(tree.file(stalePart("bbbbbbbb"))); }, false},
        {"another machine's folder", staleFolder("CCCCCC", ended, otherHost),
         [&] { return !tree.folder(staleFolder("CCCCCC", ended, otherHost)).isEmpty(); }, false},
        {"another machine's part", stalePart("cccccccc", ended, otherHost),
         [&] { return !tree.file(stalePart("cccccccc", ended, otherHost)).isEmpty(); }, false},
        {"another run's folder", staleFolder("DDDDDD", 1),
         [&] { return !tree.folder(staleFolder("DDDDDD", 1)).isEmpty(); }, false},
        {"another run's part", stalePart("dddddddd", 1),
         [&] { return !tree.file(stalePart("dddddddd", 1)).isEmpty(); }, false},
        {"a link named as a stale folder", staleFolder("EEEEEE"),
         [&] { return !tree.link(staleFolder("EEEEEE"), "documents").isEmpty(); }, false},
        {"a link named as a stale part", stalePart("eeeeeeee"),
         [&] { return !tree.link(stalePart("eeeeeeee"), "documents/letter.odt").isEmpty(); },
         false},
        {"a FIFO named as a stale part", stalePart("ffffffff"),
         [&] {
             // A FIFO needs no root, and the clean-up must leave it in place.
             return ::mkfifo(QFile::encodeName(tree.path(stalePart("ffffffff"))).constData(),
                             0600) == 0;
         },
         false},
        {"a link inside a stale folder", staleFolder("GGGGGG") + "/documents",
         [&] { return !tree.link(staleFolder("GGGGGG") + "/documents", "documents").isEmpty(); },
         false},
        {"a mount point inside a stale folder", staleFolder("HHHHHH") + "/mount/on-tmpfs",
         [&] {
             if (!isRoot()) {
                 return false;
             }
             // The mount point is a folder inside a stale folder of this user.
             mount = std::make_unique<ScopedTmpfs>(tree.folder(staleFolder("HHHHHH") + "/mount"));
             if (!mount->mounted()) {  // a container without the right to mount
                 // Without the mount, this would be an ordinary stale folder of this user. It
                 // would then be removed and the count below would be 2, not 1.
                 QDir(tree.path(staleFolder("HHHHHH"))).removeRecursively();
                 return false;
             }
             return mount->mounted() &&
                    !tree.file(staleFolder("HHHHHH") + "/mount/on-tmpfs").isEmpty();
         },
         false},
        {"a source and an output", "out/a.pdf",
         [&] { return !tree.file("out/a.pdf").isEmpty() && !tree.file("out/a.djvu").isEmpty(); },
         false},
    };
    std::vector<bool> made;
    for (const auto& row : rows) {
        // Every row is made before the clean-up runs, so a single run meets all of them.
        made.push_back(row.make());
        if (!made.back()) {
            std::cout << "[   NOTE   ] " << row.who << ": needs root to be made\n";
        }
    }

    forgetCleanedFolders();
    // Of all the folders only AAAAAA counts as removed, and of all the parts only aaaaaaaa.
    EXPECT_EQ(removeStaleScratchFolders(), 1);
    EXPECT_EQ(removeStaleScratchFiles(out), 1);

    for (size_t i = 0; i < made.size(); ++i) {
        if (made[i]) {
            // Rows that could not be made are skipped. Because entryExists uses lstat, a kept link
            // is found as itself.
            EXPECT_EQ(entryExists(tree.path(rows[i].entry)), !rows[i].removed) << rows[i].who;
        }
    }
    // Links and a folder link point into documents, yet nothing there changed.
    EXPECT_EQ(listing(tree.path("documents")), documents);
    // The file a part-named link pointed at still holds its own bytes.
    EXPECT_EQ(fake::readAll(tree.path("documents/letter.odt")), "keep");
}
