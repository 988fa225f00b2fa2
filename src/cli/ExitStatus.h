// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Exit statuses of the command-line mode.
namespace ExitStatus {
constexpr int Converted = 0;      // every file was converted (or skipped as up to date)
constexpr int SomeFailed = 1;     // a file failed or was left out; each is named with its reason
constexpr int Usage = 2;          // a usage error, or nothing could be started
constexpr int Interrupted = 128;  // plus the signal number (130 for Ctrl-C, 129 for SIGHUP)
}  // namespace ExitStatus

// What decides the command line's exit status.
struct RunOutcome {
    int total = 0;  // files handed to the converter
    int converted = 0;
    bool stopped = false;      // the run was stopped
    int stopSignal = 0;        // the stop signal received; 0 when none
    int leftOut = 0;           // entries the scan left out
    int reportedFailures = 0;  // failures the reporter printed ("folder: reason")
};

// ExitStatus::Converted when every file was converted and nothing else failed;
// ExitStatus::SomeFailed when a file failed, an entry was left out or a failure was printed;
// ExitStatus::Interrupted plus the signal when a stop signal ended the run before every file
// was converted.
int exitStatus(const RunOutcome& outcome);
