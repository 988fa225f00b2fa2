// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's status line of a run whose converters tell their pages: pages done of the
// run's total as the page lines come, files done of all.

#include "cli/ConsoleProgress.h"
#include "core/batch/BatchRunner.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

TEST(ConsoleProgressPages, TheLineCountsPagesAsTheConverterTellsThem) {
    QTemporaryDir dir;
    // Tells three pages and its closing figures, as pdf2djvu -v does, when asked with -v.
    const QString converter = fake::writeConverter(
        dir.path(), "conv",
        QStringLiteral("if [ \"$1\" = -v ]; then shift; printf '%s\\n' 'x.pdf:' '- page #1 -> #1' "
                       "'- page #2 -> #2' '- page #3 -> #3' "
                       "'0.002 bits/pixel; 0.394:1, -153.87%% saved, 2582 bytes in, 6555 "
                       "bytes out' >&2; fi\n") +
            fake::kWriteDjvu);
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
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    {
        ConsoleProgress progress(runner, terminal, true);
        progress.setPageTotal(6);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items);
        ASSERT_TRUE(fake::waitUntil([&] { return finished.count() == 1; }));
        ASSERT_EQ(runner.convertedCount(), 2);
    }
    std::rewind(terminal);
    QByteArray shown;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, terminal)) > 0;) {
        shown.append(buffer, static_cast<qsizetype>(n));
    }
    std::fclose(terminal);
    const QString text = QString::fromLocal8Bit(shown);
    EXPECT_TRUE(text.contains("[0/2] 0 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains("[0/2] 2 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains("[0/2] 3 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains("[1/2] 5 of 6 pages")) << text.toStdString();
    EXPECT_TRUE(text.contains(" left \u00b7 a.pdf")) << text.toStdString();
}
