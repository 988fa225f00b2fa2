// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/BatchPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

class ConsoleReporter;
class LeftOutEntries;
struct ConvertRequest;

// The source files that command-line paths stand for, path by path: a file as it is named
// (its relative path is its name), a folder by the folder-tree scan of "Add All PDF File(s)
// In Folder" with the pattern "*." + extension, its files put in scan order by their paths
// below the folder (see comesFirstInScan), so that the order does not depend on how the
// file system lists a folder. Outputs are left empty. Failures of the scan are printed by
// `reporter` as "folder: reason" lines. Every folder or file the scan had to leave out is
// printed on the error output as it is met ("cannot read folder /a/b: Permission denied")
// and added to `leftOut`.
QList<BatchFile> collectSources(const QStringList& paths, const QString& extension,
                                ConsoleReporter& reporter, LeftOutEntries* leftOut = nullptr);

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

// Converts what the request names (its shard, less the files whose results are up to date
// with --skip-existing), showing progress and a summary on the error output, writing the
// report the request asks for, and stops cleanly on Ctrl-C or SIGTERM. Needs a QCoreApplication;
// creates no widget. Returns the exit status (see ExitStatus).
int runConversion(const ConvertRequest& request);
