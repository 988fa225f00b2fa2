// SPDX-License-Identifier: GPL-3.0-or-later
// Which existing result --skip-existing may keep, where others can write: only the user's
// own file, with a record of the user's own, whose bytes are the ones recorded when it was
// made. And the records of results that are gone are removed, only where they are ours.

#include "core/results/ResultIdentity.h"
#include "platform/ResultRecords.h"

#include "support/FakeConverter.h"
#include "support/FileTimes.h"
#include "support/FileTree.h"
#include "support/ForeignEntries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kResult("AT&TFORM\0\0\0\4DJVU", 16);

enum class Record { Attribute, RecordFile };

void changeOwner(const QString& path, uid_t user, gid_t group) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, group), 0) << path.toStdString();
}

void changeMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

QStringList recordFiles(const QString& folder) {
    return QDir(folder + QLatin1Char('/') + recordFolderName()).entryList(QDir::Files);
}

// A result of `source` made as a conversion makes it: the record with the hash of the
// unfinished file, which is then moved in place; as a record file where `record` says so
// (as on a file system without attributes).
void makeResult(const SourceIdentity& source, const QString& output, Record record) {
    const QString unfinished = QFileInfo(output).path() + QStringLiteral("/.unfinished.part");
    ASSERT_TRUE(fake::writeFile(unfinished, kResult));
    UnfinishedRecord made = recordOnUnfinishedResult(unfinished, source);
    if (record == Record::RecordFile && made.onFile) {
        ASSERT_TRUE(QFile::remove(unfinished));
        ASSERT_TRUE(fake::writeFile(unfinished, kResult));
        setModified(unfinished, made.origin.outputModifiedMs);
        made.onFile = false;
    }
    ASSERT_EQ(made.onFile, record == Record::Attribute);
    ASSERT_TRUE(QFile::rename(unfinished, output));
    if (!made.onFile) {
        ASSERT_TRUE(recordMovedResult(output, made));
    }
}

// Writes `origin` over the result's record, where it is.
void rewriteRecord(const QString& output, Record record, const ResultOrigin& origin) {
    if (record == Record::Attribute) {
        ASSERT_TRUE(writeRecordAttribute(output, QStringLiteral("tessarine.source"),
                                         encodeResultOrigin(origin))
                        .ok());
        return;
    }
    const QString folder = QFileInfo(output).path();
    const QStringList records = recordFiles(folder);
    ASSERT_EQ(records.size(), 1);
    ASSERT_TRUE(writeRecordFile(folder, records[0], encodeResultOrigin(origin)).ok());
}

// The origin the result has now, read back through the check's own decoder.
ResultOrigin recordedOrigin(const QString& output, Record record) {
    const QString folder = QFileInfo(output).path();
    const Outcome<QByteArray> data =
        record == Record::Attribute
            ? readRecordAttribute(output, QStringLiteral("tessarine.source"))
            : readRecordFile(folder, recordFiles(folder).value(0));
    return decodeResultOrigin(data.valueOr(QByteArray())).value_or(ResultOrigin{});
}

// Overwrites the result with other bytes of the same size, and puts its time back.
void damageKeepingSizeAndTime(const QString& output) {
    const qint64 madeAt = QFileInfo(output).lastModified().toMSecsSinceEpoch();
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(12));
    file.write("DJVM");
    file.close();
    setModified(output, madeAt);
}

}  // namespace

// The keep decision, row by row: who owns the file and its record, and whether the bytes
// are the recorded ones. Rows that hand a file to another user run as root (as in CI).
TEST(KeptResult, OnlyTheUsersOwnUnchangedBytesWithTheirOwnRecordAreKept) {
    using Arrange = std::function<void(const QString& output, Record record)>;
    struct Case {
        const char* name;
        Record record;
        Arrange arrange;
        ExistingResult expected;
        const char* reason;  // a part of the reason; empty for a kept result
        bool needsRoot = false;
    };
    const Arrange nothing = [](const QString&, Record) {};
    const Arrange damage = [](const QString& output, Record) { damageKeepingSizeAndTime(output); };
    const Arrange withoutHash = [](const QString& output, Record record) {
        ResultOrigin origin = recordedOrigin(output, record);
        ASSERT_FALSE(origin.outputSha256.isEmpty());
        origin.outputSha256.clear();
        rewriteRecord(output, record, origin);
    };
    const Arrange toOtherUser = [](const QString& output, Record) {
        changeOwner(output, kOtherUser, kOtherUser);
    };
    const std::vector<Case> cases = {
        {"own file, own attribute, same bytes", Record::Attribute, nothing,
         ExistingResult::UpToDate, ""},
        {"own file, own record file, same bytes", Record::RecordFile, nothing,
         ExistingResult::UpToDate, ""},
        {"damaged since, same size and time (attribute)", Record::Attribute, damage,
         ExistingResult::Changed, "damaged"},
        {"damaged since, same size and time (record file)", Record::RecordFile, damage,
         ExistingResult::Changed, "damaged"},
        {"record of an earlier version, no hash (attribute)", Record::Attribute, withoutHash,
         ExistingResult::Unproven, "earlier version"},
        {"record of an earlier version, no hash (record file)", Record::RecordFile, withoutHash,
         ExistingResult::Unproven, "earlier version"},
        {"own file that all users may write", Record::Attribute,
         [](const QString& output, Record) { changeMode(output, 0666); },
         ExistingResult::OtherOwner, "another user"},
        {"another user's file with a copied attribute", Record::Attribute, toOtherUser,
         ExistingResult::OtherOwner, "another user", true},
        {"another user's file put where our record file names it", Record::RecordFile, toOtherUser,
         ExistingResult::OtherOwner, "another user", true},
        {"own file, record file of another user", Record::RecordFile,
         [](const QString& output, Record) {
             const QString folder = QFileInfo(output).path();
             for (const QString& name : recordFiles(folder)) {
                 changeOwner(folder + "/" + recordFolderName() + "/" + name, kOtherUser,
                             kOtherUser);
             }
         },
         ExistingResult::Unproven, "nothing proves", true},
        {"own file in a group folder, writable by its group", Record::Attribute,
         [](const QString& output, Record) {
             changeOwner(output, ::geteuid(), kOtherUser);
             changeMode(output, 0664);
         },
         ExistingResult::OtherOwner, "another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !isRoot()) {
            continue;  // handing a file to another user takes root
        }
        FileTree tree;
        tree.folder("out");
        const QString source = tree.file("in/a/x.pdf", "%PDF-1.4 source");
        setModified(source, 1700000000000);
        const SourceIdentity identity = identityOfSource(source, QStringLiteral("a/x.pdf"));
        const QString output = tree.path("out/x.djvu");
        makeResult(identity, output, c.record);
        c.arrange(output, c.record);
        const ResultCheck check = checkExistingResult(output, identity);
        EXPECT_EQ(check.state, c.expected);
        EXPECT_TRUE(check.reason.contains(QLatin1String(c.reason))) << check.reason.toStdString();
        EXPECT_EQ(check.reason.isEmpty(), c.expected == ExistingResult::UpToDate);
    }
}

// On a file system without attributes a deleted result leaves its record file behind; the
// end of a run removes such records, and nothing that is not provably one of them.
TEST(KeptResult, RecordsOfResultsThatAreGoneAreRemoved) {
    const SourceIdentity source{QStringLiteral("x.pdf"), 10, 1000, {}};
    FileTree tree;
    const QString out = tree.folder("out");
    makeResult(source, tree.path("out/gone.djvu"), Record::RecordFile);
    makeResult(source, tree.path("out/kept.djvu"), Record::RecordFile);
    ASSERT_EQ(recordFiles(out).size(), 2);
    // A record that names a result other than the one its file name stands for is not ours
    // to judge; nor is one whose content names nothing.
    ResultOrigin stray = recordedOrigin(tree.path("out/kept.djvu"), Record::RecordFile);
    stray.outputName = QStringLiteral("absent.djvu");
    ASSERT_TRUE(writeRecordFile(out, QStringLiteral("stray.json"), encodeResultOrigin(stray)).ok());
    ASSERT_TRUE(writeRecordFile(out, QStringLiteral("junk.json"), "not a record").ok());
    tree.remove("out/gone.djvu");

    EXPECT_EQ(removeOrphanRecords(out), 1);
    EXPECT_EQ(recordFiles(out).size(), 3);
    EXPECT_EQ(checkExistingResult(tree.path("out/kept.djvu"), source).state,
              ExistingResult::UpToDate);
    EXPECT_EQ(removeOrphanRecords(out), 0);
    EXPECT_EQ(removeOrphanRecords(tree.path("no such folder")), 0);

    // The hidden folder as a link to another folder of records: nothing is followed.
    FileTree linked;
    linked.folder("out");
    makeResult(source, linked.path("out/gone.djvu"), Record::RecordFile);
    linked.remove("out/gone.djvu");
    ASSERT_TRUE(QFile::rename(linked.path("out/" + recordFolderName()), linked.path("victim")));
    linked.link("out/" + recordFolderName(), "victim");
    EXPECT_EQ(removeOrphanRecords(linked.path("out")), 0);
    EXPECT_EQ(QDir(linked.path("victim")).entryList(QDir::Files).size(), 1);
}

// Another user's records, or a hidden folder of another user, are never removed (root
// hands them over, as in CI).
TEST(KeptResult, OrphanRecordsOfOthersStay) {
    if (!isRoot()) {
        GTEST_SKIP() << "handing a record to another user takes root";
    }
    const SourceIdentity source{QStringLiteral("x.pdf"), 10, 1000, {}};
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "hidden folder of another user" : "record of another user");
        FileTree tree;
        const QString out = tree.folder("out");
        makeResult(source, tree.path("out/gone.djvu"), Record::RecordFile);
        tree.remove("out/gone.djvu");
        const QString records = out + "/" + recordFolderName();
        changeOwner(wholeFolder ? records : records + "/" + recordFiles(out).value(0), kOtherUser,
                    kOtherUser);
        EXPECT_EQ(removeOrphanRecords(out), 0);
        EXPECT_EQ(recordFiles(out).size(), 1);
    }
}
#endif
