// SPDX-License-Identifier: GPL-3.0-or-later
// One result's text recognition with DjVuLibre's real tools and a stand-in tesseract (first
// on the PATH): the pages run side by side up to the count given, each Tesseract with its
// own threads off, and the texts land in a new document while the result stays untouched.

#include "core/converter/pdf2djvu/MemoryPages.h"
#include "core/ocr/TextRecognition.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Notes its page, OMP_THREAD_LIMIT and GLIBC_TUNABLES, holds until "go" lies beside it, then finds
// one word filling the page: "w<page>".
QString holdingTesseract() {
    return QStringLiteral(
        "page=$(basename \"$1\" .pgm)\n"
        "printf '%s\\n' \"$OMP_THREAD_LIMIT\" >> \"$HERE/threads\"\n"
        "printf '%s\\n' \"$GLIBC_TUNABLES\" >> \"$HERE/tunables\"\n"
        "touch \"$HERE/running-$page\"\n"
        "while [ ! -e \"$HERE/go\" ]; do sleep 0.02; done\n"
        "printf 'level\\tpage_num\\tblock_num\\tpar_num\\tline_num\\tword_num\\tleft\\ttop\\t"
        "width\\theight\\tconf\\ttext\\n"
        "5\\t1\\t1\\t1\\t1\\t1\\t0\\t0\\t1\\t1\\t90\\tw%s\\n' \"${page#page-}\" > \"$2.tsv\"\n");
}

QStringList running(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("running-*")}, QDir::Files, QDir::Name);
}

// A bundled document of four 16x8 pages made by DjVuLibre's own tools; the second page
// has a hidden text, the word "kept".
bool makeDocument(const QString& folder, const QString& document) {
    const QDir dir(folder);
    QFile bitmap(dir.filePath(QStringLiteral("page.pbm")));
    if (!bitmap.open(QIODevice::WriteOnly) ||
        bitmap.write(QByteArray("P4\n16 8\n") + QByteArray(16, '\x0f')) < 0) {
        return false;
    }
    bitmap.close();
    const QString page = dir.filePath(QStringLiteral("page.djvu"));
    const QString texted = dir.filePath(QStringLiteral("texted.djvu"));
    return fake::runTool(QStringLiteral("cjb2"), {QStringLiteral("-dpi"), QStringLiteral("300"),
                                                  bitmap.fileName(), page}) &&
           QFile::copy(page, texted) &&
           fake::runTool(
               QStringLiteral("djvused"),
               {texted, QStringLiteral("-s"), QStringLiteral("-e"),
                QStringLiteral("select 1; set-txt\n(page 0 0 16 8 (word 0 0 8 8 \"kept\"))\n.")}) &&
           fake::runTool(QStringLiteral("djvm"),
                         {QStringLiteral("-c"), document, page, texted, page, page});
}

QString printedText(const QString& djvu, int page) {
    QProcess process;
    process.start(QStringLiteral("djvused"),
                  {djvu, QStringLiteral("-e"), QStringLiteral("select %1; print-txt").arg(page)});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(TextRecognition, PagesRunSideBySideUpToTheCountGiven) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("djvused")).isEmpty())
        << "DjVuLibre's tools are not installed (make deps installs djvulibre-bin)";
    QTemporaryDir work;
    QTemporaryDir standIns;
    ASSERT_TRUE(work.isValid() && standIns.isValid());
    fake::writeConverter(standIns.path(), QStringLiteral("tesseract"), holdingTesseract());
    ScopedEnv path("PATH", QFile::encodeName(standIns.path()) + ':' + qgetenv("PATH"));
    const QString document = QDir(work.path()).filePath(QStringLiteral(".result.part"));
    ASSERT_TRUE(makeDocument(work.path(), document));
    const QByteArray bytes = fake::readAll(document);

    TextRecognition recognition(RecognitionRequest{document, 4, QStringLiteral("eng"), 2, 0});
    QSignalSpy finished(&recognition, &TextRecognition::finished);
    QSignalSpy progress(&recognition, &TextRecognition::pagesRecognised);
    RecognitionOutcome outcome;
    QObject::connect(&recognition, &TextRecognition::finished,
                     [&](const RecognitionOutcome& ended) { outcome = ended; });
    recognition.start();
    ASSERT_TRUE(fake::waitUntil(
        [&] { return running(standIns.path()).size() == 2 || !finished.isEmpty(); }, 30000));
    ASSERT_TRUE(finished.isEmpty()) << outcome.tally.reason.toStdString();
    EXPECT_EQ(running(standIns.path()), QStringList({"running-page-1", "running-page-3"}));
    QFile(QDir(standIns.path()).filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_EQ(outcome.tally.recognisedPages, 3);
    EXPECT_EQ(outcome.tally.pagesWithText, 1);
    // The pages to recognise are told once known, then each page as it ends.
    QList<QList<QVariant>> told;
    for (const QList<QVariant>& signal : std::as_const(progress)) {
        told.append(signal);
    }
    EXPECT_EQ(told, (QList<QList<QVariant>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_TRUE(outcome.tally.failedPages.isEmpty()) << outcome.tally.reason.toStdString();
    EXPECT_EQ(fake::readAll(QDir(standIns.path()).filePath(QStringLiteral("threads"))),
              QByteArray("1\n1\n1\n"));
    // The C library's settings of the converter (large memory pages on Linux).
    const QByteArray tunables =
        converterMemoryTunables(qEnvironmentVariable("GLIBC_TUNABLES")).toUtf8() + '\n';
    EXPECT_EQ(fake::readAll(QDir(standIns.path()).filePath(QStringLiteral("tunables"))),
              tunables + tunables + tunables);
    ASSERT_FALSE(outcome.textedDocument.isEmpty());
    EXPECT_EQ(QFileInfo(outcome.textedDocument).absolutePath(), QFileInfo(document).absolutePath());
    for (const int page : {1, 3, 4}) {
        EXPECT_TRUE(
            printedText(outcome.textedDocument, page).contains(QStringLiteral("\"w%1\"").arg(page)))
            << page;
    }
    EXPECT_EQ(printedText(outcome.textedDocument, 2), printedText(document, 2));
    EXPECT_TRUE(printedText(document, 2).contains(QStringLiteral("\"kept\"")));
    EXPECT_EQ(fake::readAll(document), bytes) << "the result itself is never written";
    QFile::remove(outcome.textedDocument);
}
