// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ResultIdentity.h"
#include "platform/ResultRecords.h"

#include "support/FakeConverter.h"
#include "support/FileTimes.h"
#include "support/FileTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A finished result of `source` at `output`, recorded as a conversion records it: the record
// on the unfinished file, which is then moved in place; the record file where the file
// system keeps no attributes.
void makeResult(const SourceIdentity& source, const QString& output, bool asRecordFile = false) {
    // The unfinished file lies in the output's own folder, so the rename below only moves it
    // within that folder.
    const QString unfinished = QFileInfo(output).path() + QStringLiteral("/.unfinished.part");
    QFile file(unfinished);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is passed because the literal holds zero bytes, and a plain write of a C string
    // would stop at the first of them.
    file.write("AT&TFORM\0\0\0\4DJVU", 16);
    file.close();
    // The record holds the source identity and the result's size, modification time and SHA-256.
    // onFile tells whether it could be attached to the file itself. Without the hash there would
    // be nothing to check the result against later.
    UnfinishedRecord record = recordOnUnfinishedResult(unfinished, source);
    ASSERT_FALSE(record.origin.outputSha256.isEmpty());
    if (asRecordFile && record.onFile) {
        // As on a file system without attributes: the same result, without its attribute.
        const QByteArray bytes = fake::readAll(unfinished);
        // Writing the same bytes into a fresh file drops whatever attribute the first one carried.
        // The modification time is then set back to the recorded one, so size, time and content
        // still match and only the place of the record differs.
        const qint64 madeAt = record.origin.outputModifiedMs;
        ASSERT_TRUE(QFile::remove(unfinished));
        ASSERT_TRUE(fake::writeFile(unfinished, bytes));
        setModified(unfinished, madeAt);
        record.onFile = false;
    }
    // The record is taken before the rename, so a record held on the file moves with it.
    ASSERT_TRUE(QFile::rename(unfinished, output));
    // With no record on the file, recordMovedResult writes it into the hidden record folder beside
    // the output, where the later checks find it.
    if (!record.onFile) {
        ASSERT_TRUE(recordMovedResult(output, record));
    }
}

}  // namespace

// Encoding and then decoding keeps every field, including the non-ASCII path and name and the
// option list.
TEST(ResultIdentity, OriginsSurviveTheirCodingAndRefuseAnythingElse) {
    const ResultOrigin origin{{QStringLiteral("vol 1/ä.pdf"),
                               1234,
                               1700000000123,
                               {QStringLiteral("--dpi=600"), QStringLiteral("--lossy")}},
                              99,
                              1700000000456,
                              QByteArray(64, 'e'),
                              QStringLiteral("ä.djvu")};
    const std::optional<ResultOrigin> back = decodeResultOrigin(encodeResultOrigin(origin));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->source, origin.source);
    EXPECT_EQ(back->outputBytes, 99);
    EXPECT_EQ(back->outputModifiedMs, 1700000000456);
    EXPECT_EQ(back->outputSha256, origin.outputSha256);
    EXPECT_EQ(back->outputName, origin.outputName);
    // A record of an earlier version, without hash and name, is still read.
    const QByteArray earlier = R"({"source":"a","converter_options":[],"source_bytes":1,)"
                               R"("source_modified_ms":1,"output_bytes":1,"output_modified_ms":1})";
    const std::optional<ResultOrigin> old = decodeResultOrigin(earlier);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->outputSha256.isEmpty());
    EXPECT_TRUE(old->outputName.isEmpty());
    // A field of the wrong type is not treated as missing: giving the hash as a number makes the
    // whole record fail, whereas leaving it out did not.
    EXPECT_FALSE(decodeResultOrigin(QByteArray(earlier).replace("}", R"(,"output_sha256":7})")));
    // Each of these is refused: no input, an array, an object without fields, text that is not
    // JSON, a source that is a number, and an otherwise complete record whose option list holds a
    // number.
    for (const char* bad : {"", "[]", "{}", "not json", R"({"source":1})",
                            R"({"source":"a","converter_options":[1],"source_bytes":1,)"
                            R"("source_modified_ms":1,"output_bytes":1,"output_modified_ms":1})"}) {
        EXPECT_FALSE(decodeResultOrigin(QByteArray(bad))) << bad;
    }
}

// What an existing output is to a source, by what its record says: the rows are the ways
// a name and a result part company.
TEST(ResultIdentity, OnlyAResultProvenToBeThisSourcesIsUpToDate) {
    // Each case names the change, gives the step that makes it, and gives the state the check must
    // report afterwards.
    struct Case {
        const char* name;
        std::function<void(FileTree&, SourceIdentity&)> arrange;
        ExistingResult expected;
    };
    const QStringList lossy{QStringLiteral("--lossy")};
    const std::vector<Case> cases = {
        {"no result", [](FileTree& t, SourceIdentity&) { t.remove("out/x.djvu"); },
         ExistingResult::None},
        {"made from this source", [](FileTree&, SourceIdentity&) {}, ExistingResult::UpToDate},
        {"record in the hidden folder",
         [](FileTree& t, SourceIdentity& s) {
             // The output built by the loop is rebuilt with its record in the hidden folder rather
             // than on the file, and it must prove itself just as well.
             t.remove("out/x.djvu");
             makeResult(s, t.path("out/x.djvu"), true);
         },
         ExistingResult::UpToDate},
        {"made from a file of another folder with the same name",
         [](FileTree&, SourceIdentity& s) { s.relativePath = QStringLiteral("b/x.pdf"); },
         ExistingResult::OtherSource},
        {"source edited since (size)", [](FileTree&, SourceIdentity& s) { s.bytes += 1; },
         ExistingResult::SourceChanged},
        {"source replaced by an older copy (cp -p)",
         [](FileTree&, SourceIdentity& s) { s.modifiedMs -= 86400000; },
         ExistingResult::SourceChanged},
        {"other converter options",
         [&lossy](FileTree&, SourceIdentity& s) { s.converterOptions = lossy; },
         ExistingResult::OptionsChanged},
        {"result appended to after it was made",
         [](FileTree& t, SourceIdentity&) {
             // The appended bytes change both size and content after the record was taken, so the
             // result no longer matches it.
             QFile f(t.path("out/x.djvu"));
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("more");
         },
         ExistingResult::Changed},
        {"result replaced by a copy without a record",
         [](FileTree& t, SourceIdentity&) {
             // These are the same bytes as a made result, but with no record at all, so nothing
             // ties them to this source.
             t.remove("out/x.djvu");
             t.file("out/x.djvu", QByteArray("AT&TFORM\0\0\0\4DJVU", 16));
         },
         ExistingResult::Unproven},
        {"a symlink to a recorded result in place of the output",
         [](FileTree& t, SourceIdentity& s) {
             // The link's target carries a valid record of this very source, yet the output path
             // itself is a link, and the check still gives Unproven.
             makeResult(s, t.path("elsewhere.djvu"));
             t.remove("out/x.djvu");
             t.link("out/x.djvu", "elsewhere.djvu");
         },
         ExistingResult::Unproven},
    };
    // Every case starts afresh: a 15-byte source with a fixed modification time, a result recorded
    // from it, then the case's change to the files or to the identity the check compares against.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileTree tree;
        tree.folder("out");
        const QString source = tree.file("in/a/x.pdf", "%PDF-1.4 source");
        setModified(source, 1700000000000);
        const SourceIdentity made = identityOfSource(source, QStringLiteral("a/x.pdf"));
        ASSERT_EQ(made.bytes, 15);
        makeResult(made, tree.path("out/x.djvu"));
        SourceIdentity now = made;
        c.arrange(tree, now);
        const ResultCheck check = checkExistingResult(tree.path("out/x.djvu"), now);
        EXPECT_EQ(check.state, c.expected);
        // Only None and UpToDate come without a reason; every other state must carry one.
        const bool quiet =
            c.expected == ExistingResult::None || c.expected == ExistingResult::UpToDate;
        EXPECT_EQ(check.reason.isEmpty(), quiet) << check.reason.toStdString();
    }
}

#ifdef Q_OS_UNIX
// The hidden folder's records where others can write: a link in place of the folder or a
// record is neither written through nor read, a FIFO is not waited on, and a record of
// another user proves nothing.
TEST(ResultIdentity, RecordFilesAreNeverFollowedOrTakenFromOthers) {
    const SourceIdentity source{QStringLiteral("x.pdf"), 10, 1000, {}};
    {
        FileTree tree;
        tree.folder("out");
        tree.folder("victim");
        // The record folder's name is taken by a link to another folder.
        tree.link("out/" + recordFolderName(), "victim");
        tree.file("out/x.djvu", "result");
        // Recording must fail rather than write through the link, and the link's target must stay
        // empty.
        EXPECT_FALSE(
            recordMovedResult(tree.path("out/x.djvu"),
                              UnfinishedRecord{ResultOrigin{source, 6, 0, "ab", {}}, false}));
        EXPECT_TRUE(QDir(tree.path("victim")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
        // Reading through the linked folder also fails, with SystemError::NotTrusted.
        EXPECT_TRUE(readRecordFile(tree.path("out"), QStringLiteral("r"))
                        .failedWith(SystemError::NotTrusted));
    }
    {
        FileTree tree;
        tree.folder("out/" + recordFolderName());
        const QString fifo = tree.path("out/" + recordFolderName() + "/r");
        // A FIFO named as a record: opening it for reading could block until a writer appears, so
        // the read must fail at once instead.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        EXPECT_TRUE(readRecordFile(tree.path("out"), QStringLiteral("r"))
                        .failedWith(SystemError::NotTrusted));
        tree.file("secret", "{}");
        // A link named as a record, pointing at a file outside the output folder, is not read
        // either.
        tree.link("out/" + recordFolderName() + "/s", "../../secret");
        EXPECT_TRUE(readRecordFile(tree.path("out"), QStringLiteral("s"))
                        .failedWith(SystemError::NotTrusted));
    }
    // Changing a file's owner needs root, so this part runs only as root.
    if (::geteuid() == 0) {
        FileTree tree;
        tree.folder("out");
        makeResult(source, tree.path("out/x.djvu"), true);
        const QString records = tree.path("out/" + recordFolderName());
        // Every record file in the hidden folder is handed to another user id.
        for (const QString& name : QDir(records).entryList(QDir::Files)) {
            ASSERT_EQ(::chown(QFile::encodeName(records + "/" + name).constData(), 65534, 65534),
                      0);
        }
        // The record still matches the result in every field, yet coming from another owner it
        // proves nothing.
        EXPECT_EQ(checkExistingResult(tree.path("out/x.djvu"), source).state,
                  ExistingResult::Unproven);
    }
}
#endif
