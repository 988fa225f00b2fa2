// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/job/ConversionResult.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The results of a run's files, the one count that the report, the summary and the window
// read.
class RunTally {
public:
    struct FailedFile {
        QString source;
        QString reason;
    };

    // The verdict on file `index` (numbered as the run took them); each file once.
    void add(int index, const QString& source, const ConversionResult& result);

    // Nothing for a file that has not ended.
    const std::optional<ConversionResult>& result(int index) const;
    int endedCount() const { return converted_ + failedCount(); }
    int convertedCount() const { return converted_; }
    int failedCount() const { return static_cast<int>(failures_.size()); }
    // The failed files in the order they ended.
    const QList<FailedFile>& failures() const { return failures_; }
    // A file failed because no converter was found.
    bool converterMissing() const { return converterMissing_; }

private:
    std::vector<std::optional<ConversionResult>> results_;
    int converted_ = 0;
    QList<FailedFile> failures_;
    bool converterMissing_ = false;
};
