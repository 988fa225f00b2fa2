// SPDX-License-Identifier: GPL-3.0-or-later
// --skip-existing where others can write into the output folder: a result is left alone
// only when it is the user's own file with the bytes recorded when it was made. Another
// user's file with a forged record is neither kept nor replaced; a result replaced or
// damaged since, whatever its size and time, is converted again, and so is one recorded by
// an earlier version. The report says why each one is converted again.

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProgramRun.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using e2e::Outcome;
using e2e::run;

const char* const kAttribute = "user.tessarine.source";

class StartListingStandIn : public e2e::FakeProgramFolder {
public:
    StartListingStandIn()
        : FakeProgramFolder(QStringLiteral("echo \"$(basename \"$4\")\" >> \"$HERE/started\"\n") +
                            fake::kWriteDjvu) {}
    // The sources converted since the last call.
    QStringList takeStarted() const { return takeLines(QStringLiteral("started")); }
};

// The reasons of the report's lines, by the source's file name.
QMap<QString, QString> reasons(const QString& report) {
    QMap<QString, QString> bySource;
    for (const QByteArray& line : fake::readAll(report).split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (!object.isEmpty()) {
            bySource[QFileInfo(object["source"].toString()).fileName()] =
                object["reason"].toString();
        }
    }
    return bySource;
}

QByteArray attribute(const QString& path) {
    QByteArray value(65536, '\0');
    const ssize_t length =
        ::getxattr(QFile::encodeName(path).constData(), kAttribute, value.data(), value.size());
    value.truncate(length < 0 ? 0 : static_cast<int>(length));
    return value;
}

void setAttribute(const QString& path, const QByteArray& value) {
    ASSERT_EQ(::setxattr(QFile::encodeName(path).constData(), kAttribute, value.constData(),
                         static_cast<size_t>(value.size()), 0),
              0);
}

// Puts `bytes` in place of the file, with its attribute and time as they were: a
// replacement that size, time and the record of an earlier version cannot tell apart.
void replaceKeepingRecord(const QString& path, const QByteArray& bytes, const QByteArray& record) {
    const QDateTime madeAt = QFileInfo(path).lastModified();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(fake::writeFile(path, bytes));
    setAttribute(path, record);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(madeAt, QFileDevice::FileModificationTime));
}

}  // namespace

TEST(CommandLineKeptResult, AReplacedOrDamagedResultIsConvertedAgainWhateverItsSizeAndTime) {
    StartListingStandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    const QString in = tree.folder("in");
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) {
        tree.file(QStringLiteral("in/") + name, "%PDF");
    }
    const QStringList arguments = converter.arguments(out) << "--skip-existing" << in;
    ASSERT_EQ(run(arguments).exitCode, 0);
    converter.takeStarted();
    const QByteArray made = fake::readAll(out + "/a.djvu");
    ASSERT_EQ(made, fake::kDjvuBytes);
    ASSERT_FALSE(attribute(out + "/a.djvu").isEmpty()) << "the file system keeps no attributes";

    // Sound structure, same size, other bytes: no page (0 by 0), another format version,
    // another resolution. Each keeps its size, time and record.
    QByteArray noPage = made;
    noPage.replace(24, 4, QByteArray(4, '\0'));
    QByteArray otherVersion = made;
    otherVersion[28] = '\x7f';
    QByteArray otherResolution = made;
    otherResolution[30] = '\x01';
    replaceKeepingRecord(out + "/a.djvu", noPage, attribute(out + "/a.djvu"));
    replaceKeepingRecord(out + "/b.djvu", otherVersion, attribute(out + "/b.djvu"));
    replaceKeepingRecord(out + "/c.djvu", otherResolution, attribute(out + "/c.djvu"));
    // d's record as an earlier version wrote it, without the hash.
    QJsonObject earlier = QJsonDocument::fromJson(attribute(out + "/d.djvu")).object();
    ASSERT_TRUE(earlier.contains("output_sha256"));
    earlier.remove("output_sha256");
    setAttribute(out + "/d.djvu", QJsonDocument(earlier).toJson(QJsonDocument::Compact));

    const QString report = tree.path("report.jsonl");
    const Outcome again = run(QStringList(arguments) << "--report" << report);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    QStringList started = converter.takeStarted();
    started.sort();
    EXPECT_EQ(started, QStringList({"a.pdf", "b.pdf", "c.pdf", "d.pdf"}));
    const QMap<QString, QString> why = reasons(report);
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        EXPECT_TRUE(why[name].contains("replaced or damaged")) << why[name].toStdString();
    }
    EXPECT_TRUE(why["d.pdf"].contains("earlier version")) << why["d.pdf"].toStdString();
    for (const char* name : {"a.djvu", "b.djvu", "c.djvu", "d.djvu"}) {
        EXPECT_EQ(fake::readAll(out + "/" + name), made) << name;
    }

    // Converted once more, each is kept from then on.
    const Outcome kept = run(arguments);
    EXPECT_TRUE(kept.err.contains("Skipping 4 of 4 files")) << kept.err.toStdString();
    EXPECT_TRUE(converter.takeStarted().isEmpty());
}

// In a folder every user may write to (mode 1777), another user puts a file under the
// result's name with a copy of its record: it is neither kept as the result nor replaced.
TEST(CommandLineKeptResult, AnotherUsersFileWithACopiedRecordIsPassedOver) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "handing a file to another user takes root (as in CI)";
    }
    StartListingStandIn converter;
    FileTree tree;
    const QString out = tree.folder("out");
    ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 01777), 0);
    const QString source = tree.file("in/a.pdf", "%PDF");
    const QStringList arguments = converter.arguments(out) << "--skip-existing" << source;
    ASSERT_EQ(run(arguments).exitCode, 0);
    converter.takeStarted();

    // The other user's file: the very bytes, time and record of the result. What that user
    // puts there next is theirs to choose.
    const QString planted = out + "/a.djvu";
    replaceKeepingRecord(planted, fake::kDjvuBytes, attribute(planted));
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    const QByteArray forged = fake::readAll(planted);

    const QString report = tree.path("report.jsonl");
    const Outcome outcome = run(QStringList(arguments) << "--report" << report);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(converter.takeStarted(), QStringList({"a.pdf"}));
    EXPECT_EQ(fake::readAll(planted), forged);
    EXPECT_EQ(fake::readAll(out + "/a (2).djvu"), fake::kDjvuBytes);
    const QString why = reasons(report).value("a.pdf");
    EXPECT_TRUE(why.contains("a.djvu belongs to another user")) << why.toStdString();

    // The result under the next name is the user's own: kept from then on.
    const Outcome kept = run(arguments);
    EXPECT_TRUE(kept.err.contains("Skipping 1 of 1 files")) << kept.err.toStdString();
    EXPECT_TRUE(converter.takeStarted().isEmpty());
}
