// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/job/FileConversion.h"

#include <QList>
#include <QString>

// The outcome of one conversion run and the message that ends it.
class RunReport {
public:
    struct FailedFile {
        QString source;
        QString reason;
    };

    // How many failed files the message names one by one.
    static constexpr int kListedFailures = 10;

    void add(const QString& source, const ConversionResult& result);

    int fileCount() const { return files_; }
    int failedCount() const { return static_cast<int>(failures_.size()); }
    const QList<FailedFile>& failures() const { return failures_; }
    bool converterMissing() const { return converterMissing_; }

    // "Done." when every file was converted. Otherwise how many of how many files failed,
    // where the converter was looked for when it was missing (said once), and the source
    // and reason of the first failed files.
    QString message(const QString& programFolder) const;

private:
    int files_ = 0;
    bool converterMissing_ = false;
    QList<FailedFile> failures_;
};
