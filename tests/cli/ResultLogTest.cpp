// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ResultLog.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The second source holds a quote, a newline and a non-ASCII letter, all of which must be escaped
// for its record to stay on one line.
TEST(ResultLog, EachRecordIsOneLineOfJsonThatReadsBack) {
    QList<ResultRecord> records = {
        {"/in/a.pdf", "/out/a.djvu", ResultRecord::Status::Converted, "", 1.23456, 20480},
        {"/in/\"quoted\"\nname ü.pdf", "/out/b.djvu", ResultRecord::Status::Failed,
         "the converter ended with exit code 1", 0.5, 0},
        {"/in/c.pdf", "/out/c.djvu", ResultRecord::Status::Skipped, "the result is up to date", 0,
         7},
        {"/in/bad\\xff.pdf", "", ResultRecord::Status::LeftOut,
         "the file name is not valid UTF-8; rename it", 0, 0},
    };
    // Only the first record gets a page count; the others keep pages empty, which the loop expects
    // to read back as null.
    records[0].sourceBytes = 51200;
    records[0].pages = 12;
    records[1].sourceBytes = 3000;  // a source whose pages could not be counted
    const char* statuses[] = {"converted", "failed", "skipped", "left out"};
    // The options are matched to the records by index. The second list holds quotes and a tab that
    // JSON has to escape.
    const QList<QStringList> options = {
        {},
        {"--dpi=300", "--page-title-template=\"{spage}\"\tof {npage}", "--lossy"},
        {"-d72"},
        {}};
    for (int i = 0; i < records.size(); ++i) {
        const ResultRecord& record = records[i];
        // Each record is one JSON text ending in exactly one newline, so a report of many records
        // can be read line by line.
        const QByteArray line = resultLine(record, options[i]);
        ASSERT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.count('\n'), 1) << line.constData();
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        // QJsonObject returns its keys sorted, so this list is the whole key set in order. A key
        // added or lost makes the check fail, and "pages" is present even when empty.
        EXPECT_EQ(object.keys(),
                  (QStringList{"converter_options", "output", "output_bytes", "pages", "reason",
                               "seconds", "source", "source_bytes", "status"}));
        EXPECT_EQ(object["source"].toString(), record.source);
        EXPECT_EQ(object["output"].toString(), record.output);
        EXPECT_EQ(object["status"].toString(), QLatin1String(statuses[i]));
        EXPECT_EQ(object["reason"].toString(), record.reason);
        EXPECT_NEAR(object["seconds"].toDouble(), record.seconds, 0.001);
        EXPECT_EQ(object["output_bytes"].toInteger(), record.outputBytes);
        EXPECT_EQ(object["source_bytes"].toInteger(), record.sourceBytes);
        // An unknown page count is written as JSON null, not as 0.
        if (record.pages) {
            EXPECT_EQ(object["pages"].toInteger(), *record.pages);
        } else {
            EXPECT_TRUE(object["pages"].isNull());
        }
        EXPECT_TRUE(object["converter_options"].isArray());
        EXPECT_EQ(object["converter_options"].toVariant().toStringList(), options[i]);
    }
}

// The report was written before with one line; opening it must keep that line and add the new
// record after it.
TEST(ResultLog, AppendsToAnExistingReportAndRefusesAMissingFolder) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("report.jsonl"));
    const QByteArray earlier =
        resultLine({"/in/old.pdf", "/out/old.djvu", ResultRecord::Status::Converted, "", 2, 100});
    ASSERT_TRUE(fake::writeFile(path, earlier));
    {
        RunSettings settings;
        settings.converterOptions = QStringList{"--lossy", "--dpi=200"};
        ResultLog log(&settings);
        ASSERT_TRUE(log.open(path)) << log.errorString().toStdString();
        const ResultRecord record{
            "/in/new.pdf", "/out/new.djvu", ResultRecord::Status::Failed, "stopped", 0, 0};
        log.write(record);
        // Flushed at once: readable before the log is closed; with the run's options.
        EXPECT_EQ(fake::readAll(path), earlier + resultLine(record, {"--lossy", "--dpi=200"}));
    }

    // Opening under a folder that does not exist, or opening a folder itself, fails; the first
    // case also checks that an error text is left.
    ResultLog missing;
    EXPECT_FALSE(missing.open(QDir(dir.path()).filePath(QStringLiteral("no such/report.jsonl"))));
    EXPECT_FALSE(missing.errorString().isEmpty());
    ResultLog folder;
    EXPECT_FALSE(folder.open(dir.path()));
}

// Until they are set, a record carries neither "text_recognition" nor "converted_as".
TEST(ResultLog, AConvertedFileTellsHowItWasConvertedAndItsTextRecognition) {
    ResultRecord record{"/in/a.pdf", "/out/a.djvu", ResultRecord::Status::Converted, "", 1, 2};
    EXPECT_FALSE(QJsonDocument::fromJson(resultLine(record)).object().contains("text_recognition"));
    EXPECT_FALSE(QJsonDocument::fromJson(resultLine(record)).object().contains("converted_as"));
    record.convertedAs = "in 2 parts";
    // The values fill recognised pages, pages that had text, the failed page numbers and the
    // reason, in that order, as the checks below show.
    record.recognition = RecognitionTally{7, 2, {3, 9}, "page 3: tesseract crashed"};
    const QJsonObject object = QJsonDocument::fromJson(resultLine(record)).object();
    const QJsonObject recognition = object["text_recognition"].toObject();
    // The keys come back sorted: failed pages, pages with text, reason, recognised pages.
    EXPECT_EQ(recognition.keys(),
              (QStringList{"failed_pages", "pages_with_text", "reason", "recognised_pages"}));
    EXPECT_EQ(recognition["recognised_pages"].toInt(), 7);
    EXPECT_EQ(recognition["pages_with_text"].toInt(), 2);
    EXPECT_EQ(recognition["failed_pages"].toVariant().toList(), QVariantList({3, 9}));
    EXPECT_EQ(recognition["reason"].toString(), "page 3: tesseract crashed");
    EXPECT_EQ(object["converted_as"].toString(), "in 2 parts");
}
