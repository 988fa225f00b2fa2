// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's status line of a run whose converters tell their pages: pages done of the
// run's total as the page lines come, files done of all; with text recognition, the pages
// recognised of those to recognise besides.

#include "cli/ConsoleProgress.h"
#include "core/batch/BatchRunner.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Tells three pages and its closing figures, as pdf2djvu -v does, when asked with -v.
const QString kPageLines = QStringLiteral(
    "if [ \"$1\" = -v ]; then shift; printf '%s\\n' 'x.pdf:' '- page #1 -> #1' "
    "'- page #2 -> #2' '- page #3 -> #3' "
    "'0.002 bits/pixel; 0.394:1, -153.87%% saved, 2582 bytes in, 6555 "
    "bytes out' >&2; fi\n");

// Runs the items with the runner, its progress shown as on a terminal with `pageTotal`
// pages; what the terminal was shown.
QString shownOnTerminal(BatchRunner& runner, const QList<BatchItem>& items, qint64 pageTotal) {
    std::FILE* terminal = std::tmpfile();
    if (!terminal) {
        return QString();
    }
    {
        ConsoleProgress progress(runner, terminal, true);
        progress.setPageTotal(pageTotal);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items);
        EXPECT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }, 30000));
    }
    std::rewind(terminal);
    QByteArray shown;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, terminal)) > 0;) {
        shown.append(buffer, static_cast<qsizetype>(n));
    }
    std::fclose(terminal);
    return QString::fromLocal8Bit(shown);
}

// A bundled document of three blank 16x8 pages without text, made by DjVuLibre's tools.
bool makeDocument(const QString& folder, const QString& document) {
    const QDir dir(folder);
    QFile bitmap(dir.filePath(QStringLiteral("page.pbm")));
    if (!bitmap.open(QIODevice::WriteOnly) ||
        bitmap.write(QByteArray("P4\n16 8\n") + QByteArray(16, '\0')) < 0) {
        return false;
    }
    bitmap.close();
    const QString page = dir.filePath(QStringLiteral("page.djvu"));
    return fake::runTool(QStringLiteral("cjb2"), {QStringLiteral("-dpi"), QStringLiteral("300"),
                                                  bitmap.fileName(), page}) &&
           fake::runTool(QStringLiteral("djvm"),
                         {QStringLiteral("-c"), document, page, page, page});
}

}  // namespace

TEST(ConsoleProgressPages, TheLineCountsPagesAsTheConverterTellsThem) {
    QTemporaryDir dir;
    const QString converter =
        fake::writeConverter(dir.path(), "conv", kPageLines + fake::kWriteDjvu);
    QList<BatchItem> items;
    for (const char* name : {"a", "b"}) {
        const QString source = QDir(dir.path()).filePath(QString::fromLatin1(name) + ".pdf");
        ASSERT_TRUE(fake::writeFile(source, "%PDF"));
        items.append({source, QDir(dir.path()).filePath(QString::fromLatin1(name) + ".djvu")});
        items.last().pages = 3;
    }
    RunSettings settings = fake::settingsFor(converter);
    settings.pageLines = true;
    BatchRunner runner(settings, 1);
    const QString text = shownOnTerminal(runner, items, 6);
    ASSERT_EQ(runner.convertedCount(), 2);
    EXPECT_TRUE(text.contains("[0/2] 0 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains("[0/2] 2 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains("[0/2] 3 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains("[1/2] 5 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains(" left \u00b7 a.pdf")) << text.toStdString();
}

// Each result's pages without text are counted once its recognition has read them, and
// then as they are recognised; the line reaches all of them.
TEST(ConsoleProgressPages, WithTextRecognitionTheLineCountsRecognisedPagesToo) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("djvused")).isEmpty())
        << "DjVuLibre's tools are not installed (make deps installs djvulibre-bin)";
    QTemporaryDir dir;
    QTemporaryDir standIns;
    ASSERT_TRUE(dir.isValid() && standIns.isValid());
    ASSERT_TRUE(makeDocument(dir.path(), QDir(dir.path()).filePath("made.djvu")));
    const QString converter = fake::writeConverter(
        dir.path(), "conv", kPageLines + QStringLiteral("cp \"$HERE/made.djvu\" \"$2\"\n"));
    // Finds one word on every page.
    fake::writeConverter(standIns.path(), QStringLiteral("tesseract"),
                         QStringLiteral("printf 'level\\tpage_num\\tblock_num\\tpar_num\\t"
                                        "line_num\\tword_num\\tleft\\ttop\\twidth\\theight\\t"
                                        "conf\\ttext\\n5\\t1\\t1\\t1\\t1\\t1\\t0\\t0\\t1\\t1\\t"
                                        "90\\tw\\n' > \"$2.tsv\"\n"));
    ScopedEnv path("PATH", QFile::encodeName(standIns.path()) + ':' + qgetenv("PATH"));
    const QString source = QDir(dir.path()).filePath("a.pdf");
    ASSERT_TRUE(fake::writeFile(source, "%PDF"));
    QList<BatchItem> items{{source, QDir(dir.path()).filePath("a.djvu")}};
    items.last().pages = 3;
    RunSettings settings = fake::settingsFor(converter);
    settings.pageLines = true;
    settings.ocrLanguages = QStringLiteral("eng");
    BatchRunner runner(settings, 1);
    const QString text = shownOnTerminal(runner, items, 3);
    ASSERT_EQ(runner.convertedCount(), 1) << runner.result(0)->reason.toStdString();
    ASSERT_TRUE(runner.result(0)->recognition.has_value());
    EXPECT_EQ(runner.result(0)->recognition->recognisedPages, 3);
    for (const char* shown : {"[0/1] 0 of 3 pages \u00b7 0 of 3 recognised \u00b7 a.pdf",
                              "[0/1] 3 of 3 pages \u00b7 0 of 3 recognised \u00b7 a.pdf",
                              "[0/1] 3 of 3 pages \u00b7 1 of 3 recognised \u00b7 ",
                              "[0/1] 3 of 3 pages \u00b7 3 of 3 recognised \u00b7 0:00 left"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    }
}
