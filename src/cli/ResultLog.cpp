// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ResultLog.h"

#include "cli/ConsoleMessages.h"
#include "cli/TerminalText.h"
#include "core/batch/BatchRunner.h"
#include "platform/AppendFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Failed is handled after the switch, so a text is returned for every value, including one outside
// the enumeration.
QString statusText(ResultRecord::Status status) {
    switch (status) {
        case ResultRecord::Status::Converted:
            return QStringLiteral("converted");
        case ResultRecord::Status::Skipped:
            return QStringLiteral("skipped");
        case ResultRecord::Status::LeftOut:
            return QStringLiteral("left out");
        case ResultRecord::Status::Failed:
            break;
    }
    return QStringLiteral("failed");
}

}  // namespace

QString ResultLog::shownReportName() const {
    return name_ == QStringLiteral("-") ? QStringLiteral("(standard output)") : shownName(name_);
}

// Seconds are rounded to milliseconds (1.23456 gives 1.235), pages becomes null when unknown, and
// the run's converter options are repeated on every line. converted_as, shard and text_recognition
// are added only when they hold something.
QByteArray resultLine(const ResultRecord& record, const QStringList& converterOptions) {
    QJsonObject object{
        {QStringLiteral("source"), record.source},
        {QStringLiteral("output"), record.output},
        {QStringLiteral("status"), statusText(record.status)},
        {QStringLiteral("reason"), record.reason},
        {QStringLiteral("seconds"), std::round(record.seconds * 1000) / 1000},
        {QStringLiteral("output_bytes"), record.outputBytes},
        {QStringLiteral("source_bytes"), record.sourceBytes},
        {QStringLiteral("pages"), record.pages ? QJsonValue(*record.pages) : QJsonValue()},
        {QStringLiteral("converter_options"), QJsonArray::fromStringList(converterOptions)},
    };
    if (!record.convertedAs.isEmpty()) {
        object.insert(QStringLiteral("converted_as"), record.convertedAs);
    }
    if (!record.shard.isEmpty()) {
        object.insert(QStringLiteral("shard"), record.shard);
    }
    if (const auto& recognition = record.recognition) {
        QJsonArray failed;
        for (const int page : recognition->failedPages) {
            failed.append(page);
        }
        object.insert(QStringLiteral("text_recognition"),
                      QJsonObject{
                          {QStringLiteral("recognised_pages"), recognition->recognisedPages},
                          {QStringLiteral("pages_with_text"), recognition->pagesWithText},
                          {QStringLiteral("failed_pages"), failed},
                          {QStringLiteral("reason"), recognition->reason},
                      });
    }
    // Compact output has no newline inside the object, so with the one appended each record takes
    // exactly one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

ResultLog::~ResultLog() {
    close();
}

// Also used before reopening and by the destructor; with the descriptor at -1, write() does
// nothing until the log is opened again.
void ResultLog::close() {
    file_.reset();
    fd_ = -1;
    standardOutput_ = false;
}

// The name is kept even when the open fails, so messages can show it. For "-", stdout is flushed
// first, so text already buffered by stdio comes before the lines written straight to its
// descriptor.
bool ResultLog::open(const QString& fileName) {
    name_ = fileName;
    if (fileName == QStringLiteral("-")) {
        std::fflush(stdout);
        fd_ = ::fileno(stdout);
        standardOutput_ = fd_ >= 0;
        return standardOutput_;
    }
    Outcome<FileDescriptor> opened = openRegularFileForAppending(fileName);
    if (!opened.ok()) {
        error_ = opened.failure().reason;
        return false;
    }
    file_ = std::move(opened.value());
    fd_ = file_.get();
    return true;
}

// Each record is one writeAll() call on the raw descriptor. Only the first failure is printed and
// kept as the error; later ones are only counted for lossSummary(). While the log is closed,
// records are dropped without being counted.
void ResultLog::write(const ResultRecord& record) {
    if (fd_ < 0) {
        return;
    }
    const Outcome<void> written =
        writeAll(fd_, resultLine(record, settings_ ? settings_->converterOptions : QStringList()));
    if (written.ok()) {
        ++written_;
        return;
    }
    if (lost_++ == 0) {
        const QString error = written.failure().reason;
        error_ = error;
        printMessage(QStringLiteral("Cannot write the report %1: %2")
                         .arg(shownReportName(), withoutControls(error)));
    }
}

// Example: 2 lines lost and 8 written gives "lost 2 of 10 lines", followed by the first write
// error.
QString ResultLog::lossSummary() const {
    if (lost_ == 0) {
        return QString();
    }
    return QStringLiteral("The report %1 lost %2 of %3 lines: %4.")
        .arg(shownReportName())
        .arg(lost_)
        .arg(lost_ + written_)
        .arg(withoutControls(error_));
}

// A timer starts when a file starts and is read when it ends; a file that ends without having
// started gets 0 seconds. The runner is captured by reference, so it must outlive these
// connections.
void ResultLog::follow(const BatchRunner& runner) {
    connect(&runner, &BatchRunner::fileStarted, this,
            [this](int index) { clocks_[index].start(); });
    connect(&runner, &BatchRunner::fileEnded, this, [this, &runner](int index) {
        const ConversionResult& result = *runner.result(index);
        ResultRecord record;
        record.source = runner.item(index).source;
        record.output = result.outputPath;
        record.status =
            result.converted ? ResultRecord::Status::Converted : ResultRecord::Status::Failed;
        // A converted file tells why an earlier result was not kept (--skip-existing).
        record.reason = result.converted ? runner.item(index).note : result.reason;
        // take() removes the timer, so the hash holds only files that are still running.
        const QElapsedTimer clock = clocks_.take(index);
        record.seconds = clock.isValid() ? clock.elapsed() / 1000.0 : 0;
        // Both sizes are read from disk at the moment the file ends; a failed file's output counts
        // 0 bytes whatever lies at its path.
        record.outputBytes = result.converted ? QFileInfo(result.outputPath).size() : 0;
        record.sourceBytes = QFileInfo(record.source).size();
        record.pages = runner.item(index).pages;
        record.recognition = result.converted ? result.recognition : std::nullopt;
        if (result.converted) {
            record.convertedAs =
                result.howConverted.isEmpty() ? QStringLiteral("whole") : result.howConverted;
        }
        write(record);
    });
}
