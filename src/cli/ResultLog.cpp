// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ResultLog.h"

#include "core/convert/BatchRunner.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {

QString statusText(ResultRecord::Status status) {
    switch (status) {
        case ResultRecord::Status::Converted:
            return QStringLiteral("converted");
        case ResultRecord::Status::Skipped:
            return QStringLiteral("skipped");
        case ResultRecord::Status::Failed:
            break;
    }
    return QStringLiteral("failed");
}

}  // namespace

QByteArray resultLine(const ResultRecord& record, const QStringList& converterOptions) {
    const QJsonObject object{
        {QStringLiteral("source"), record.source},
        {QStringLiteral("output"), record.output},
        {QStringLiteral("status"), statusText(record.status)},
        {QStringLiteral("reason"), record.reason},
        {QStringLiteral("seconds"), std::round(record.seconds * 1000) / 1000},
        {QStringLiteral("output_bytes"), record.outputBytes},
        {QStringLiteral("converter_options"), QJsonArray::fromStringList(converterOptions)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool ResultLog::open(const QString& fileName) {
    name_ = fileName;
    if (fileName == QStringLiteral("-")) {
        return file_.open(stdout, QIODevice::WriteOnly | QIODevice::Append);
    }
    file_.setFileName(fileName);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

void ResultLog::write(const ResultRecord& record) {
    if (!file_.isOpen()) {
        return;
    }
    const QByteArray line = resultLine(record, converterOptions_);
    if (file_.write(line) == line.size() && file_.flush()) {
        return;
    }
    if (!writeFailed_) {
        writeFailed_ = true;
        std::fprintf(stderr, "Cannot write the report %s: %s\n", qPrintable(name_),
                     qPrintable(file_.errorString()));
        std::fflush(stderr);
    }
}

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
        record.reason = result.reason;
        const QElapsedTimer clock = clocks_.take(index);
        record.seconds = clock.isValid() ? clock.elapsed() / 1000.0 : 0;
        record.outputBytes = result.converted ? QFileInfo(result.outputPath).size() : 0;
        write(record);
    });
}
