// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/DjvuFileCheck.h"

#include "support/FakeConverter.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An IFF header of the given form type whose length field says `length`.
QByteArray header(const QByteArray& formType, quint32 length) {
    // The bytes are "AT&TFORM", the length as four big-endian bytes, then the form type. The
    // length counts from the form type on, so a complete file is 12 + length bytes, plus an
    // optional pad byte when the length is odd.
    QByteArray bytes("AT&TFORM");
    // Shifts from 24 down to 0 write the most significant byte first.
    for (int shift : {24, 16, 8, 0}) {
        bytes += static_cast<char>((length >> shift) & 0xff);
    }
    return bytes + formType;
}

}  // namespace

TEST(DjvuFileCheck, HeaderMustNameADjvuFormAndMatchTheFileSize) {
    struct Case {
        const char* name;
        QByteArray head;
        qint64 size;
        bool complete;
    };
    // Worked sizes: 4 + 12 = 16 and 903 + 12 = 915. An odd 905 allows 917 or 918, while an even
    // 904 allows only 916, so 917 is rejected.
    const std::vector<Case> cases = {
        {"smallest page", header("DJVU", 4), 16, true},
        {"bundled document", header("DJVM", 903), 915, true},
        {"odd length with its pad byte", header("DJVU", 905), 918, true},
        {"odd length without a pad byte", header("DJVU", 905), 917, true},
        {"even length and one byte more", header("DJVU", 904), 917, false},
        {"cut short", header("DJVM", 903), 64, false},
        {"bytes after the end", header("DJVU", 4), 20, false},
        {"shared-data form is no document", header("DJVI", 4), 16, false},
        {"other IFF form", header("AIFF", 4), 16, false},
        {"signature only", QByteArray("AT&TFORM"), 8, false},
        {"no signature", QByteArray("%PDF-1.4 garbage"), 16, false},
        {"empty", QByteArray(), 0, false},
        {"length beyond 2 GiB", header("DJVM", 0xfffffff0u), 0xfffffff0LL + 12, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCompleteDjvuHeader(c.head, c.size), c.complete) << c.name;
    }
}

TEST(DjvuFileCheck, RealConverterOutputIsCompleteAndAnyCutOfItIsNot) {
    // This test needs the real pdf2djvu on the PATH and is skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty()) {
        GTEST_SKIP() << "pdf2djvu is not installed";
    }
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("a.pdf"));
    const QString djvu = QDir(dir.path()).filePath(QStringLiteral("a.djvu"));
    ASSERT_TRUE(fake::writeFile(pdf, fake::minimalPdf()));
    QProcess converter;
    converter.start(QStringLiteral("pdf2djvu"),
                    {QStringLiteral("-q"), QStringLiteral("-o"), djvu, pdf});
    ASSERT_TRUE(converter.waitForFinished(60000));
    ASSERT_EQ(converter.exitCode(), 0);
    EXPECT_TRUE(isCompleteDjvuFile(djvu));

    const QByteArray whole = fake::readAll(djvu);
    const QString cut = QDir(dir.path()).filePath(QStringLiteral("cut.djvu"));
    // Cuts just past the header, inside the body, and one byte short of the end must all be
    // rejected.
    for (qint64 size : {qint64(16), qint64(64), qint64(whole.size() - 1)}) {
        ASSERT_TRUE(fake::writeFile(cut, whole.left(size)));
        EXPECT_FALSE(isCompleteDjvuFile(cut)) << size;
    }
    // (One byte more could be the pad byte after a form of odd length.)
    ASSERT_TRUE(fake::writeFile(cut, whole + "xy"));
    EXPECT_FALSE(isCompleteDjvuFile(cut));
}

TEST(DjvuFileCheck, MissingFilesFoldersAndFifosAreNotOpened) {
    QTemporaryDir dir;
    const QString fifo = QDir(dir.path()).filePath(QStringLiteral("pipe.djvu"));
    // Creates a named pipe with mode 0600. mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening the FIFO would wait for a writer for ever.
    EXPECT_FALSE(isCompleteDjvuFile(fifo));
    // Neither a folder nor a missing path may count as a complete file.
    EXPECT_FALSE(isCompleteDjvuFile(dir.path()));
    EXPECT_FALSE(isCompleteDjvuFile(QDir(dir.path()).filePath(QStringLiteral("missing.djvu"))));
}
