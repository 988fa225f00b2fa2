// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ExitStatus.h"

#include <gtest/gtest.h>

#include <csignal>

// A stop by a signal before every file was done gives Interrupted plus the signal number. A signal
// after the last file gives Converted. A stop without a signal counts as a failure. Any failed
// file, left-out entry or printed folder failure gives SomeFailed.
TEST(ExitStatus, EveryFailureThatWasPrintedMakesTheStatusOne) {
    struct Case {
        const char* what;
        RunOutcome outcome;
        int status;
    };
    const Case cases[] = {
        {"all converted", {3, 3, false, 0, 0, 0}, ExitStatus::Converted},
        {"nothing to convert, all up to date", {0, 0, false, 0, 0, 0}, ExitStatus::Converted},
        {"a file failed", {3, 2, false, 0, 0, 0}, ExitStatus::SomeFailed},
        {"an entry left out", {3, 3, false, 0, 1, 0}, ExitStatus::SomeFailed},
        {"a folder failure printed", {3, 3, false, 0, 0, 1}, ExitStatus::SomeFailed},
        {"Ctrl-C before the end", {3, 1, true, SIGINT, 0, 0}, ExitStatus::Interrupted + SIGINT},
        {"Ctrl-C after the last file", {3, 3, true, SIGINT, 0, 0}, ExitStatus::Converted},
        {"stopped without a signal", {3, 1, true, 0, 0, 0}, ExitStatus::SomeFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exitStatus(c.outcome), c.status) << c.what;
    }
}
