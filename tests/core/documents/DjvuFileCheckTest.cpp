// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/DjvuFileCheck.h"

#include "support/DjvuBytes.h"
#include "support/FakeConverter.h"

#include "pdfgen/PdfWriter.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An IFF header of the given form type whose length field says `length`.
QByteArray header(const QByteArray& formType, quint32 length) {
    // Writes the four bytes of the length big-endian, highest byte first, so 905 becomes 00 00 03
    // 89 after "AT&TFORM".
    QByteArray bytes("AT&TFORM");
    for (int shift : {24, 16, 8, 0}) {
        bytes += static_cast<char>((length >> shift) & 0xff);
    }
    return bytes + formType;
}

// A form of the given type whose length field matches the bytes after it.
QByteArray formOf(const QByteArray& type, const QByteArray& body) {
    // The form length counts the four-byte type as well as the body, so an empty body gives a
    // length of 4.
    return header(type, static_cast<quint32>(4 + body.size())) + body;
}

QByteArray bigEndian32(quint32 value) {
    // The length field sits at bytes 8 to 11 of a header; with an empty type, those four bytes are
    // all that follow the signature.
    return header("", value).mid(8, 4);
}

}  // namespace

// checkDjvuBytes walks every chunk and inner form, the bundled directory and the total length, not
// only the first bytes. It reports the fault it finds and a page count that is 0 whenever there is
// a fault. Soundness and an empty fault text must both match DjvuFault::None, so every fault has a
// text to show.
TEST(DjvuFileCheck, WholeStructureIsCheckedNotOnlyTheHeader) {
    using namespace djvubytes;
    const QByteArray info = chunk("INFO", QByteArray(10, '\1'));
    const QByteArray bundledThree = bundled(3);
    struct Case {
        const char* name;
        QByteArray bytes;
        DjvuFault fault;
        int pages;
    };
    const std::vector<Case> cases = {
        {"good single page", page(), DjvuFault::None, 1},
        {"good page with an odd chunk and its pad byte", file(pageForm(chunk("TXTz", "abc"))),
         DjvuFault::None, 1},
        {"good bundled document", bundledThree, DjvuFault::None, 3},
        {"page cut in a chunk header", formOf("DJVU", info + "TXTz\0\0"), DjvuFault::BadChunk, 0},
        {"chunk length past the form", formOf("DJVU", info + "TXTz" + bigEndian32(100) + "abcd"),
         DjvuFault::ChunkPastForm, 0},
        {"inner form past the outer one",
         file(form("DJVM", chunk("DIRM", QByteArray("\x81\0\1\0\0\0\x14", 7)) + "FORM" +
                               bigEndian32(4000) + "DJVU" + info)),
         DjvuFault::ChunkPastForm, 0},
        {"directory names an offset past the end", bundled(3, 100000), DjvuFault::ComponentMissing,
         0},
        {"directory names an offset inside a page", bundled(3, 8), DjvuFault::ComponentMissing, 0},
        {"garbage text after a good header", formOf("DJVU", QByteArray(400, 'g')),
         DjvuFault::ChunkPastForm, 0},
        {"garbage text after the page's description", formOf("DJVU", info + "garbage, garbage"),
         DjvuFault::ChunkPastForm, 0},
        {"zeros after a good header", formOf("DJVM", QByteArray(400, '\0')), DjvuFault::BadChunk,
         0},
        {"page without its description", header("DJVU", 4), DjvuFault::PageWithoutInfo, 0},
        {"page description too short", file(form("DJVU", chunk("INFO", "ab"))),
         DjvuFault::PageWithoutInfo, 0},
        {"bundled document without a directory", file(form("DJVM", pageForm())),
         DjvuFault::NoDirectory, 0},
        {"directory shorter than its count",
         file(form("DJVM", chunk("DIRM", QByteArray("\x81\0\x09", 3)))), DjvuFault::BadDirectory,
         0},
        {"pages in separate files", file(form("DJVM", chunk("DIRM", QByteArray("\x01\0\1", 3)))),
         DjvuFault::NotBundled, 0},
        {"form inside a page inside a document",
         file(form("DJVM", chunk("DIRM", QByteArray("\x81\0\1\0\0\0\x20", 7)) +
                               pageForm(form("DJVI", chunk("ANTa", "x"))))),
         DjvuFault::NestedTooDeep, 0},
        {"cut short by one byte", bundledThree.chopped(1), DjvuFault::WrongLength, 0},
        {"one byte added", page() + "x", DjvuFault::WrongLength, 0},
        {"no DjVu form", "%PDF-1.4 and more text", DjvuFault::NotDjvu, 0},
        {"empty", QByteArray(), DjvuFault::NotDjvu, 0},
        {"cut in the form's header", QByteArray("AT&TFORM\0\0", 10), DjvuFault::WrongLength, 0},
    };
    for (const Case& c : cases) {
        const DjvuCheck check = checkDjvuBytes(c.bytes);
        EXPECT_EQ(check.fault, c.fault) << c.name;
        EXPECT_EQ(check.pages, c.pages) << c.name;
        EXPECT_EQ(check.isSound(), c.fault == DjvuFault::None) << c.name;
        EXPECT_EQ(djvuFaultText(check.fault).isEmpty(), check.isSound()) << c.name;
    }
}

// A complete header needs the DJVU or DJVM form type and a file size of 12 + length. An odd length
// may also have one pad byte, so length 905 accepts 917 or 918, while length 904 accepts 916 but
// not 917. The last case needs the size arithmetic to hold past 32 bits.
TEST(DjvuFileCheck, HeaderMustNameADjvuFormAndMatchTheFileSize) {
    struct Case {
        const char* name;
        QByteArray head;
        qint64 size;
        bool complete;
    };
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

// A three-page PDF is converted by the installed pdf2djvu, and its output must pass both the quick
// check and the page count. Copies cut at 16 bytes, at 64 bytes, at half and one byte short must
// then fail. So must a copy with two extra bytes, and one with the right header but a body of
// garbage.
TEST(DjvuFileCheck, RealConverterOutputIsSoundAndAnyCutOrGarbledCopyIsNot) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty()) {
        GTEST_SKIP() << "pdf2djvu is not installed";
    }
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("a.pdf"));
    const QString djvu = QDir(dir.path()).filePath(QStringLiteral("a.djvu"));
    ASSERT_TRUE(pdfgen::writePdf(pdf, pdfgen::simpleDocument(3, QStringLiteral("check"))));
    QProcess converter;
    converter.start(QStringLiteral("pdf2djvu"),
                    {QStringLiteral("-q"), QStringLiteral("-o"), djvu, pdf});
    // Waits at most 60 seconds for the conversion to finish.
    ASSERT_TRUE(converter.waitForFinished(60000));
    ASSERT_EQ(converter.exitCode(), 0);
    EXPECT_TRUE(isCompleteDjvuFile(djvu));
    EXPECT_EQ(checkDjvuFile(djvu).pages, 3);

    const QByteArray whole = fake::readAll(djvu);
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("bad.djvu"));
    for (qint64 size :
         {qint64(16), qint64(64), qint64(whole.size() / 2), qint64(whole.size() - 1)}) {
        ASSERT_TRUE(fake::writeFile(bad, whole.left(size)));
        EXPECT_FALSE(isCompleteDjvuFile(bad)) << size;
    }
    // (One byte more could be the pad byte after a form of odd length.)
    ASSERT_TRUE(fake::writeFile(bad, whole + "xy"));
    EXPECT_FALSE(isCompleteDjvuFile(bad));
    // The right header and length, a body of garbage.
    ASSERT_TRUE(fake::writeFile(bad, whole.left(16) + QByteArray(whole.size() - 16, 'z')));
    EXPECT_FALSE(isCompleteDjvuFile(bad));
}

// A FIFO, a folder and a missing path must each be reported incomplete without being opened, so
// the check cannot block on them.
TEST(DjvuFileCheck, MissingFilesFoldersAndFifosAreNotOpened) {
    QTemporaryDir dir;
    const QString fifo = QDir(dir.path()).filePath(QStringLiteral("pipe.djvu"));
    // The FIFO is made readable and writable by the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening the FIFO would wait for a writer for ever.
    EXPECT_FALSE(isCompleteDjvuFile(fifo));
    EXPECT_FALSE(isCompleteDjvuFile(dir.path()));
    EXPECT_FALSE(isCompleteDjvuFile(QDir(dir.path()).filePath(QStringLiteral("missing.djvu"))));
}
