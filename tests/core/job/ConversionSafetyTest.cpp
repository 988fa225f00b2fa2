// SPDX-License-Identifier: GPL-3.0-or-later
// What a single conversion refuses to do: replace a write-protected output or a file that
// another program wrote meanwhile, or hand the converter something that is not a regular
// file or a name that leads nowhere.

#include "core/converter/ConverterProcess.h"
#include "core/job/ConversionJob.h"
#include "core/results/OutputClaims.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"
#include "support/UndecodableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class ConversionSafetyTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* folder : {"in", "out", "bin"}) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        }
        ASSERT_TRUE(fake::writeFile(source, "%PDF-1.4 stand-in"));
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString converter(const QString& body) {
        return fake::writeConverter(path("bin"), "conv", body);
    }
    bool converterRan() const { return QFileInfo::exists(path("bin/args.bin")); }

    QTemporaryDir dir;
    QString source = path("in/a.pdf");
    QString output = path("out/a.djvu");
};

}  // namespace

TEST_F(ConversionSafetyTest, WriteProtectedOutputIsKeptAndTheFileFails) {
    ASSERT_TRUE(fake::writeFile(output, "earlier result"));
    ASSERT_TRUE(QFile::setPermissions(
        output, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));  // 0444
    fake::OneFileJob file(source, output, converter(fake::kRecordArguments + fake::kWriteDjvu));
    const ConversionResult result = file.run();

    EXPECT_FALSE(result.converted);
    EXPECT_EQ(result.failure, FailureKind::CannotReplace);
    EXPECT_EQ(result.reason, output + " is write-protected; it was kept");
    EXPECT_EQ(fake::readAll(output), "earlier result");
    EXPECT_EQ(QFileInfo(output).permissions() &
                  (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
              0);
    EXPECT_FALSE(converterRan());
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());
}

TEST_F(ConversionSafetyTest, OutputWrittenByAnotherProgramMeanwhileIsNeverReplaced) {
    // The converter plays the other program too: it puts a file at the output name while
    // this conversion runs.
    const QString body =
        QStringLiteral("printf 'their result' > \"$HERE/../out/a.djvu\"\n") + fake::kWriteDjvu;
    struct Case {
        const char* name;
        QStringList claimedBefore;  // outputs other rows of the run took first
        QString expected;
    };
    const QList<Case> cases = {
        {"next free name", {}, path("out/a (2).djvu")},
        {"skips names of the run", {path("out/a (2).djvu")}, path("out/a (3).djvu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("out")).removeRecursively();
        QDir().mkpath(path("out"));
        OutputClaims claims;
        for (const QString& taken : c.claimedBefore) {
            claims.claim(taken);
        }
        // Claims the output while no file has that name.
        fake::OneFileJob file(source, output, converter(body), &claims);
        const ConversionResult result = file.run();

        EXPECT_TRUE(result.converted) << result.reason.toStdString();
        EXPECT_EQ(result.outputPath, c.expected);
        EXPECT_EQ(fake::readAll(output), "their result");
        EXPECT_EQ(fake::readAll(c.expected), fake::kDjvuBytes);
        EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());
    }
}

TEST_F(ConversionSafetyTest, OutputThatExistedWhenClaimedIsStillReplaced) {
    ASSERT_TRUE(fake::writeFile(output, "earlier result"));
    OutputClaims claims;
    fake::OneFileJob file(source, output, converter(fake::kWriteDjvu), &claims);
    const ConversionResult result = file.run();
    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    EXPECT_EQ(result.outputPath, output);
    EXPECT_EQ(fake::readAll(output), fake::kDjvuBytes);
}

TEST_F(ConversionSafetyTest, OnlyRegularFilesReachTheConverter) {
    const QString fifo = path("in/fifo.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, path("in/link-to-fifo.pdf")));
    ASSERT_TRUE(QDir().mkpath(path("in/folder.pdf")));
    // A socket: bound, so that it exists in the file system.
    const QString socketPath = path("in/socket.pdf");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    ASSERT_LT(encoded.size(), static_cast<qsizetype>(sizeof address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const QString program = converter(fake::kRecordArguments + fake::kWriteDjvu);
    for (const QString& bad : {fifo, path("in/link-to-fifo.pdf"), path("in/folder.pdf"), socketPath,
                               QStringLiteral("/dev/null")}) {
        fake::OneFileJob file(bad, path("out/bad.djvu"), program);
        const ConversionResult result = file.run();
        EXPECT_EQ(result.failure, FailureKind::BadSource) << bad.toStdString();
        EXPECT_EQ(result.reason, "not a regular file");
    }
    ::close(fd);
    EXPECT_FALSE(converterRan());
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());

    // A link to a regular file is converted.
    ASSERT_TRUE(QFile::link(source, path("in/link.pdf")));
    fake::OneFileJob linked(path("in/link.pdf"), output, program);
    EXPECT_TRUE(linked.run().converted);
}

TEST_F(ConversionSafetyTest, NameThatIsNoValidUtf8FailsWithThatReason) {
    const UndecodableFile undecodable(path("in"));
    ASSERT_TRUE(undecodable.made());
    // The file's name as text: the byte that is no UTF-8 becomes the replacement character,
    // and that text names nothing.
    const QString asText = path("in/bad") + QChar(QChar::ReplacementCharacter) + ".pdf";
    ASSERT_FALSE(QFileInfo::exists(asText));
    const QString program = converter(fake::kRecordArguments + fake::kWriteDjvu);
    fake::OneFileJob file(asText, output, program);
    const ConversionResult result = file.run();
    EXPECT_EQ(result.failure, FailureKind::BadSource);
    EXPECT_EQ(result.reason, "the file name is not valid UTF-8; rename it");
    EXPECT_FALSE(converterRan());

    // A real name that holds the replacement character is an ordinary name.
    ASSERT_TRUE(fake::writeFile(asText, "%PDF"));
    fake::OneFileJob real(asText, output, program);
    EXPECT_TRUE(real.run().converted);
}
