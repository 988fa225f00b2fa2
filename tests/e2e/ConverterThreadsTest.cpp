// SPDX-License-Identifier: GPL-3.0-or-later
// Converter threads from the command line, run as the built program: the "-j" each converter
// gets (stand-in converters that record their arguments), and real multi-page conversions
// with threads that give the same pages and structure as without.

#include "core/converter/pdf2djvu/MemoryPages.h"
#include "support/DjvuDump.h"
#include "support/FakeConverter.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

#include "pdfgen/PdfWriter.h"
#include "platform/ProcessControl.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using e2e::Outcome;

// djvudump's listing with the chunk sizes left out: two conversions of the same document
// list the same chunks in the same order, while their sizes may differ.
QString djvuStructure(const QString& path) {
    QString text = djvu::dump(path);
    text.replace(QRegularExpression(QStringLiteral("\\[\\d+\\]")), QStringLiteral("[]"));
    return text;
}

// A stand-in pdf2djvu that records each run's arguments in "<source name>.args".
QString recordArguments() {
    return QStringLiteral(
               "last=\"\"; for a in \"$@\"; do last=\"$a\"; done\n"
               "echo \"$@\" > \"$HERE/$(basename \"$last\").args\"\n") +
           fake::kDropThreadOption + fake::kWriteDjvu;
}

QString recordedArguments(const e2e::FakeProgramFolder& program, const QString& sourceName) {
    return QString::fromUtf8(fake::readAll(program.file(sourceName + ".args"))).trimmed();
}

}  // namespace

TEST(ConverterThreadsCommandLine, ThreadOptionFollowsJobsAndThreads) {
    const QString processors = QString::number(std::max(1, QThread::idealThreadCount()));
    // These one-page PDFs are text: where converters get large memory pages they get one
    // thread, unless the user fixed the count.
    const QString textThreads = converterGetsLargePages() ? QStringLiteral("1") : processors;
    struct Case {
        QStringList options;
        int files;
        QString threads;  // what every file gets without large memory pages
    };
    const QList<Case> cases = {
        {{"--jobs", "1"}, 3, processors},  // one at a time: every processor
        {{"--jobs", "256"}, 1, processors},
        {{"--jobs", "1", "--threads", "3"}, 2, "3"},
        {{"--jobs", "2", "--threads", "1"}, 3, "1"},
    };
    for (const bool largePages : {false, true}) {
        // The user's own choice against large pages wins, and leaves the rule alone.
        const ScopedEnv tunables("GLIBC_TUNABLES", largePages ? "" : "glibc.malloc.hugetlb=0");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.options.join(' ').toStdString() + (largePages ? ", large pages" : ""));
            const QString threads =
                largePages && !c.options.contains("--threads") ? textThreads : c.threads;
            const e2e::FakeProgramFolder program(recordArguments(), fake::Help::WithThreads);
            QTemporaryDir work;
            QStringList sources;
            for (int i = 0; i < c.files; ++i) {
                sources << work.filePath(QStringLiteral("f%1.pdf").arg(i));
                fake::writeFile(sources.last(), fake::minimalPdf());
            }
            QDir().mkpath(work.filePath("out"));
            const Outcome outcome =
                e2e::run(QStringList{"--convert", "--program-folder", program.path(),
                                     "--output-dir", work.filePath("out")} +
                         c.options + sources);
            ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            for (const QString& source : sources) {
                const QString name = QFileInfo(source).fileName();
                EXPECT_TRUE(recordedArguments(program, name).startsWith("-j " + threads + " -o "))
                    << recordedArguments(program, name).toStdString();
            }
            EXPECT_EQ(fake::readAll(program.converterFolder() + "/help-asked"), "asked\n");
        }
    }
}

TEST(ConverterThreadsCommandLine, ConverterWithoutTheOptionGetsNoneAndTheUserIsTold) {
    const e2e::FakeProgramFolder program(recordArguments(), fake::Help::WithoutThreads);
    QTemporaryDir work;
    const QString source = work.filePath("a.pdf");
    fake::writeFile(source, fake::minimalPdf());
    for (const char* threads : {"0", "4"}) {
        const Outcome outcome = e2e::run({"--convert", "--program-folder", program.path(),
                                          "--beside-source", "--threads", threads, source});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_TRUE(recordedArguments(program, "a.pdf").startsWith("-o ")) << threads;
        EXPECT_EQ(outcome.err.contains("offers no thread option"), threads == QString("4"))
            << outcome.err.toStdString();
        EXPECT_EQ(fake::readAll(work.filePath("a.djvu")), fake::kDjvuBytes);
    }
}

TEST(ConverterThreadsCommandLine, BadThreadCountsAreUsageErrors) {
    for (const char* value : {"-1", "257", "two", ""}) {
        const Outcome outcome =
            e2e::run({"--convert", "--beside-source", "--threads", value, "a.pdf"});
        EXPECT_EQ(outcome.exitCode, 2) << value;
        EXPECT_TRUE(outcome.err.contains("--threads")) << outcome.err.toStdString();
    }
}

TEST(ConverterThreadsCommandLine, ThreadedConversionKeepsEveryPageAndTheStructure) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("djvudump")).isEmpty()) {
        GTEST_SKIP() << "pdf2djvu or djvudump is not installed";
    }
    QTemporaryDir work;
    // Text pages, and a page that is one scanned picture.
    pdfgen::Document doc = pdfgen::textDocument(4, QStringLiteral("threads"));
    doc.pages += pdfgen::scannedDocument(1, QString()).pages;
    const QString source = work.filePath("mixed.pdf");
    QString error;
    ASSERT_TRUE(pdfgen::writePdf(source, doc, &error)) << error.toStdString();

    QMap<QString, QString> structures;
    for (const char* threads : {"1", "2"}) {
        const QString out = work.filePath(QStringLiteral("out-") + threads);
        QDir().mkpath(out);
        const Outcome outcome = e2e::run(
            {"--convert", "--jobs", "1", "--threads", threads, "--output-dir", out, source});
        ASSERT_EQ(outcome.exitCode, 0) << threads << "\n" << outcome.err.toStdString();
        const QString structure = djvuStructure(out + "/mixed.djvu");
        EXPECT_EQ(djvu::pageCountOfListing(structure), 5) << structure.toStdString();
        structures[threads] = structure;
    }
    EXPECT_EQ(structures["2"], structures["1"]);
}
