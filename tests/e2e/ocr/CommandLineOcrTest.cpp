// SPDX-License-Identifier: GPL-3.0-or-later
// Text recognition from the command line (--ocr), run as the built program with the real
// pdf2djvu and the real Tesseract on a PDF of our own: scanned pages of known text and one
// page of real text. Stand-in tesseract programs (put first on the PATH) play a missing
// language, a crash and a hang.

#include "ScannedFixture.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// What a DjVuLibre tool prints for the arguments.
QString toolOutput(const QString& program, const QStringList& arguments) {
    // Waits up to 60 s and returns only standard output. If the tool fails to start or runs past
    // the wait, the result is whatever was read by then, possibly empty.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Plain text of one page, with pages counted from 1.
QString pageText(const QString& djvu, int page) {
    return toolOutput("djvutxt", {QStringLiteral("--page=%1").arg(page), djvu});
}

// Prints the page's hidden text as nested zone expressions with their boxes; wordZones() picks the
// word zones out of this output.
QString hiddenText(const QString& djvu, int page) {
    return toolOutput("djvused", {djvu, "-e", QStringLiteral("select %1; print-txt").arg(page)});
}

// The word zones of a page's hidden text: the box and the word.
struct WordZone {
    // Page pixels with the origin at the bottom-left corner, in the order the regex captures them.
    int xmin, ymin, xmax, ymax;
    QString word;
};

QList<WordZone> wordZones(const QString& text) {
    // Matches (word xmin ymin xmax ymax "text"). A backslash escape inside the quotes is accepted
    // but kept as written in the captured word, not decoded.
    static const QRegularExpression word(
        QStringLiteral("\\(word (\\d+) (\\d+) (\\d+) (\\d+) \"((?:[^\"\\\\]|\\\\.)*)\"\\)"));
    QList<WordZone> zones;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        zones.append({match.captured(1).toInt(), match.captured(2).toInt(),
                      match.captured(3).toInt(), match.captured(4).toInt(), match.captured(5)});
    }
    return zones;
}

// Returns an empty object when the file cannot be opened, holds more than one line, or the line is
// not a JSON object. The field checks then fail instead of crashing. trimmed() drops the final
// newline, so one record counts as one line.
QJsonObject onlyReportLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return lines.size() == 1 ? QJsonDocument::fromJson(lines.first()).object() : QJsonObject();
}

class CommandLineOcr : public ::testing::Test {
protected:
    // Missing tools fail the test with an install hint here. WindowConversion skips in the same
    // case.
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable("tesseract").isEmpty())
            << "Tesseract is not installed: the text recognition tests need it (make deps "
               "installs tesseract-ocr and tesseract-ocr-eng).";
        ASSERT_FALSE(QStandardPaths::findExecutable("pdf2djvu").isEmpty())
            << "pdf2djvu is not installed (make deps)";
        ASSERT_TRUE(work_.isValid());
        out_ = QDir(work_.path()).filePath("out");
        ASSERT_TRUE(QDir().mkpath(out_));
        pdf_ = QDir(work_.path()).filePath("scan.pdf");
        // Two scanned pages; writeFixturePdf adds a third page of real text and fills
        // firstWordBox, which the tests read later.
        fixture_ = ocrfixture::knownText(2);
        ASSERT_TRUE(ocrfixture::writeFixturePdf(pdf_, fixture_));
    }

    // The converter names its output after the input, scan.pdf becoming scan.djvu in out_.
    QString result() const { return QDir(out_).filePath("scan.djvu"); }

    // The run's environment with a folder of stand-in programs first on the PATH.
    QProcessEnvironment withStandIns(const QString& folder) const {
        QProcessEnvironment env = e2e::headlessEnvironment(work_.path());
        env.insert("PATH", folder + u':' + env.value("PATH"));
        return env;
    }

    QTemporaryDir work_;
    QString out_;
    QString pdf_;
    ocrfixture::Fixture fixture_;
};

}  // namespace

TEST_F(CommandLineOcr, ScannedPagesGetTheirTextWherePagesWithTextKeepTheirs) {
    const QString report = QDir(work_.path()).filePath("report.jsonl");
    const e2e::Outcome outcome =
        e2e::run({"--convert", "--output-dir", out_, "--ocr", "eng", "--report", report, pdf_});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("Text recognised on 2 pages; 1 had text already."))
        << outcome.err.toStdString();

    for (int page = 1; page <= 2; ++page) {
        // Each scan's expected text is its four lines joined by spaces. A rate under 0.02 allows
        // fewer than 2 edits per 100 characters, and RecordProperty keeps the rate in the test's
        // XML output.
        const QString expected = fixture_.scans[page - 1].lines.join(u' ');
        const QString recognised = pageText(result(), page);
        const double rate = ocrfixture::characterErrorRate(recognised, expected);
        EXPECT_LT(rate, 0.02) << "page " << page << ": " << recognised.toStdString();
        RecordProperty(QStringLiteral("character_error_rate_page_%1").arg(page).toStdString(),
                       QString::number(rate, 'f', 4).toStdString());
    }

    // Every word zone lies inside the page; the first word is where it was drawn (the DjVu
    // page counts from the bottom-left corner).
    const QList<WordZone> zones = wordZones(hiddenText(result(), 1));
    ASSERT_FALSE(zones.isEmpty());
    for (const WordZone& zone : zones) {
        EXPECT_TRUE(zone.xmin >= 0 && zone.xmin <= zone.xmax && zone.xmax <= fixture_.pageWidth &&
                    zone.ymin >= 0 && zone.ymin <= zone.ymax && zone.ymax <= fixture_.pageHeight)
            << zone.word.toStdString();
    }
    // The drawn box is in Qt coordinates, with y growing downward and right()/bottom() inclusive;
    // hence the +1 and the subtraction from the height. Example: with pageHeight 1800, top 160 and
    // bottom 200 give an expected ymax of 1640 and ymin of 1599.
    const QRect drawn = fixture_.firstWordBox;
    EXPECT_EQ(zones.first().word, "Tessarine");
    constexpr int kTolerance = 6;
    EXPECT_NEAR(zones.first().xmin, drawn.left(), kTolerance);
    EXPECT_NEAR(zones.first().xmax, drawn.right() + 1, kTolerance);
    EXPECT_NEAR(zones.first().ymax, fixture_.pageHeight - drawn.top(), kTolerance);
    EXPECT_NEAR(zones.first().ymin, fixture_.pageHeight - drawn.bottom() - 1, kTolerance);

    // The page with text keeps pdf2djvu's text exactly.
    const QString plain = QDir(work_.path()).filePath("plain");
    ASSERT_TRUE(QDir().mkpath(plain));
    // A second conversion without --ocr gives the baseline. Its empty page 1 proves the recognised
    // text came from Tesseract, and page 3 must match it exactly.
    ASSERT_EQ(e2e::run({"--convert", "--output-dir", plain, pdf_}).exitCode, 0);
    const QString plainResult = QDir(plain).filePath("scan.djvu");
    EXPECT_TRUE(pageText(plainResult, 1).trimmed().isEmpty()) << "the scan has no text";
    EXPECT_FALSE(hiddenText(plainResult, 3).isEmpty());
    EXPECT_EQ(hiddenText(result(), 3), hiddenText(plainResult, 3));

    // Page 3 counts under pages_with_text, not as recognised or failed.
    const QJsonObject line = onlyReportLine(report);
    const QJsonObject recognition = line["text_recognition"].toObject();
    EXPECT_EQ(recognition["recognised_pages"].toInt(), 2) << line.size();
    EXPECT_EQ(recognition["pages_with_text"].toInt(), 1);
    EXPECT_TRUE(recognition["failed_pages"].toArray().isEmpty());
}

TEST_F(CommandLineOcr, TheLanguagesArePartOfTheResultsRecord) {
    const QStringList base = {"--convert", "--output-dir", out_, "--skip-existing"};
    // Copying base leaves it unchanged for each run. A repeat with the same languages is skipped
    // as up to date. The run without --ocr is not skipped, and it rewrites the result without
    // recognised text, so page 1 ends up empty.
    ASSERT_EQ(e2e::run(QStringList(base) << "--ocr"
                                         << "eng" << pdf_)
                  .exitCode,
              0);
    const e2e::Outcome again = e2e::run(QStringList(base) << "--ocr"
                                                          << "eng" << pdf_);
    EXPECT_TRUE(again.err.contains("Skipping 1 of 1 files as up to date."))
        << again.err.toStdString();
    const e2e::Outcome without = e2e::run(QStringList(base) << pdf_);
    EXPECT_FALSE(without.err.contains("Skipping")) << without.err.toStdString();
    EXPECT_TRUE(pageText(result(), 1).trimmed().isEmpty());
}

TEST_F(CommandLineOcr, AMissingLanguageIsRefusedBeforeAnythingIsConverted) {
    QTemporaryDir standIns;
    fake::writeConverter(standIns.path(), "tesseract",
                         "echo 'List of available languages in \"/x/\" (1):'; echo eng");
    const e2e::Outcome outcome =
        e2e::run({"--convert", "--output-dir", out_, "--ocr", "deu+eng", pdf_},
                 withStandIns(standIns.path()));
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains("tesseract-ocr-deu")) << outcome.err.toStdString();
    EXPECT_TRUE(QDir(out_).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // No Tesseract at all: only pdf2djvu on the PATH.
    QTemporaryDir onlyConverter;
    // The PATH holds nothing but a link to the real pdf2djvu, so no tesseract can be found at all.
    ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable("pdf2djvu"),
                            QDir(onlyConverter.path()).filePath("pdf2djvu")));
    QProcessEnvironment env = e2e::headlessEnvironment(work_.path());
    env.insert("PATH", onlyConverter.path());
    const e2e::Outcome missing =
        e2e::run({"--convert", "--output-dir", out_, "--ocr", "eng", pdf_}, env);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("sudo apt install tesseract-ocr tesseract-ocr-eng"))
        << missing.err.toStdString();
    EXPECT_TRUE(QDir(out_).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A Tesseract that crashes on the first page and hangs on the second: both pages are named
// and left without text, the file is converted, and nothing is left behind.
TEST_F(CommandLineOcr, FailingPagesAreNamedAndTheFileIsStillConverted) {
    QTemporaryDir standIns;
    // --list-langs answers eng. An argument ending in page-1.pgm makes the script kill itself with
    // SIGSEGV. Anything else execs a 600 s sleep, which --timeout 5 cuts short.
    fake::writeConverter(standIns.path(), "tesseract",
                         "case \"$1\" in\n"
                         "  --list-langs) echo 'List of available languages (1):'; echo eng;;\n"
                         "  *page-1.pgm) kill -SEGV $$;;\n"
                         "  *) exec sleep 600;;\n"
                         "esac\n");
    const QString report = QDir(work_.path()).filePath("report.jsonl");
    const e2e::Outcome outcome = e2e::run({"--convert", "--output-dir", out_, "--ocr", "eng",
                                           "--timeout", "5", "--report", report, pdf_},
                                          withStandIns(standIns.path()));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("Pages left without text:\n  ")) << outcome.err.toStdString();
    // Both pages are named, but only page 1 carries a reason.
    EXPECT_TRUE(outcome.err.contains("scan.pdf: pages 1, 2 (page 1: tesseract crashed)"))
        << outcome.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(result()));
    EXPECT_TRUE(pageText(result(), 1).trimmed().isEmpty());
    EXPECT_EQ(QDir(out_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"scan.djvu"}));
    // No scratch folder matching tessarine-run-* may remain in work_ after the run.
    EXPECT_TRUE(QDir(work_.path())
                    .entryList({"tessarine-run-*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    const QJsonObject recognition = onlyReportLine(report)["text_recognition"].toObject();
    EXPECT_EQ(recognition["failed_pages"].toArray(), QJsonArray({1, 2}));
    EXPECT_EQ(recognition["pages_with_text"].toInt(), 1);
    EXPECT_EQ(recognition["recognised_pages"].toInt(), 0);
}

// A stop while Tesseract runs ends it at once with its helpers; the earlier result stays,
// and neither an unfinished result nor a scratch folder is left behind.
TEST_F(CommandLineOcr, AStopDuringRecognitionLeavesNothingBehind) {
    QTemporaryDir standIns;
    // For any page the script starts a background sleep, appends that sleep's pid and its own to
    // pids, touches started, then waits. The test later reads both files from standIns.
    fake::writeConverter(standIns.path(), "tesseract",
                         "case \"$1\" in\n"
                         "  --list-langs) echo 'List of available languages (1):'; echo eng;;\n"
                         "  *) sleep 600 & echo $! >> \"$HERE/pids\"; echo $$ >> \"$HERE/pids\";\n"
                         "     touch \"$HERE/started\"; wait;;\n"
                         "esac\n");
    // A result from an earlier run must survive the stop, neither overwritten nor deleted.
    QFile earlier(result());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier result") > 0);
    earlier.close();

    QProcess process;
    e2e::start(process, {"--convert", "--output-dir", out_, "--ocr", "eng", pdf_},
               withStandIns(standIns.path()));
    // Waiting for the started file makes SIGTERM arrive while Tesseract runs, not before it
    // starts.
    ASSERT_TRUE(fake::waitUntil(
        [&] { return QFileInfo::exists(QDir(standIns.path()).filePath("started")); }, 60000));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const e2e::Outcome outcome = e2e::finish(process);

    // 128 + SIGTERM is 143.
    EXPECT_EQ(outcome.exitCode, 128 + SIGTERM) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("1 stopped while converting")) << outcome.err.toStdString();
    EXPECT_EQ(fake::readAll(result()), QByteArray("earlier result"));
    EXPECT_EQ(QDir(out_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"scan.djvu"}));
    EXPECT_TRUE(QDir(work_.path())
                    .entryList({"tessarine-run-*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    QFile pids(QDir(standIns.path()).filePath("pids"));
    ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
    // Both the script and its background sleep must be gone, not only the program that was
    // stopped.
    for (const QByteArray& pid : pids.readAll().split('\n')) {
        if (!pid.trimmed().isEmpty()) {
            EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(pid.toLongLong()); }))
                << "tesseract process " << pid.toStdString() << " still runs";
        }
    }
}
