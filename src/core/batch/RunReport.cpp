// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/RunReport.h"

#include "core/converter/ConverterLocator.h"

#include <algorithm>

// Every file counts toward the total, converted or not; only failures keep their source and
// reason, in the order added, and one missing-converter failure is enough to set the flag.
void RunReport::add(const QString& source, const ConversionResult& result) {
    ++files_;
    if (result.converted) {
        return;
    }
    failures_.append({source, result.reason});
    if (result.failure == FailureKind::ConverterMissing) {
        converterMissing_ = true;
    }
}

QString RunReport::message(const QString& programFolder) const {
    // "Done." also when nothing was added at all.
    if (failures_.isEmpty()) {
        return QStringLiteral("Done.");
    }
    QString text = QStringLiteral("%1 of %2 %3 could not be converted.\n")
                       .arg(failedCount())
                       .arg(files_)
                       .arg(files_ == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    if (converterMissing_) {
        text += QLatin1Char('\n') + converterNotFoundText(programFolder) + QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    // With 13 failures and kListedFailures of 10, the first ten are listed and "... and 3 more"
    // follows.
    const int listed = std::min(failedCount(), kListedFailures);
    for (int i = 0; i < listed; ++i) {
        text +=
            failures_[i].source + QStringLiteral(": ") + failures_[i].reason + QLatin1Char('\n');
    }
    if (failedCount() > listed) {
        text += QStringLiteral("... and %1 more\n").arg(failedCount() - listed);
    }
    // Drops the final newline after the last listed line.
    return text.trimmed();
}
