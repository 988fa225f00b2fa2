// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ExitStatus.h"

// Interruption decides the status only when a signal was received and files were left unconverted;
// SIGTERM (15) gives 143. A stop without a signal gives SomeFailed.
int exitStatus(const RunOutcome& outcome) {
    if (outcome.stopSignal != 0 && outcome.stopped && outcome.converted < outcome.total) {
        return ExitStatus::Interrupted + outcome.stopSignal;
    }
    const bool allWell =
        outcome.converted == outcome.total && outcome.leftOut == 0 && outcome.reportedFailures == 0;
    return allWell ? ExitStatus::Converted : ExitStatus::SomeFailed;
}
