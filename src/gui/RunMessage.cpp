// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/RunMessage.h"

#include "core/batch/RunTally.h"
#include "core/converter/ConverterLocator.h"

#include <algorithm>

QString runMessage(const RunTally& tally, const QString& programFolder) {
    const int failed = tally.failedCount();
    // With no failure the message is only "Done.", however many files ended.
    if (failed == 0) {
        return QStringLiteral("Done.");
    }
    const int files = tally.endedCount();
    // With 2 failed of 5 ended this gives "2 of 5 files could not be converted."; 1 of 1 gives
    // "file".
    QString text = QStringLiteral("%1 of %2 %3 could not be converted.\n")
                       .arg(failed)
                       .arg(files)
                       .arg(files == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    if (tally.converterMissing()) {
        text += QLatin1Char('\n') + converterNotFoundText(programFolder) + QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    // Caps the list: with 13 failures, 10 are named and "... and 3 more" follows.
    const int listed = std::min(failed, kListedFailures);
    for (int i = 0; i < listed; ++i) {
        const RunTally::FailedFile& file = tally.failures()[i];
        text += file.source + QStringLiteral(": ") + file.reason + QLatin1Char('\n');
    }
    if (failed > listed) {
        text += QStringLiteral("... and %1 more\n").arg(failed - listed);
    }
    // Removes the trailing newline left by the last line appended.
    return text.trimmed();
}
