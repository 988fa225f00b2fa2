// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/BatchPlan.h"

#include <QList>
#include <QString>

class ConverterHelp;
class LeftOutEntries;
class PageCounter;
class ResultLog;
class StopSignals;

// The steps of a command-line run before and after its conversions (ConsoleRun.h puts them
// in order). The command line draws nothing while it waits: each wait ends with its answer
// or with a stop signal.

// Why the folder given with --output-dir cannot take the results; empty when it can. A look
// only, to refuse a mistyped name before anything starts: the folder may still be replaced
// (by another user, another run, a mount) before a result is written, and each result is
// written and put in place relative to the folder as it is opened then (see core's output
// claims and file replacement), never through this look.
QString outputFolderProblem(const QString& folder);

// Asks the converter for its help (whether it takes -j, which options it knows, whether it
// tells its pages) and waits for the answer, which has a time limit of its own, or a stop.
void waitForConverterHelp(ConverterHelp& help, const QString& converter,
                          const StopSignals& stopSignals);

// Counts the pages of every planned file, waiting for the counts, for kCountWaitMs or for a
// stop, whichever comes first; each item then carries its count, empty where unknown yet.
// A count that takes longer (a damaged or hostile document) holds up no other file: it goes
// on beside the converters, and only its own file's verdict waits for it.
constexpr int kCountWaitMs = 3000;
void countPages(PageCounter& counter, QList<BatchItem>& items, const StopSignals& stopSignals);

// The pages of all the items when every count is known; 0 otherwise.
qint64 knownPageTotal(const QList<BatchItem>& items);

// The report of the run, opened where the check allows it (see ReportPathCheck.h), with a
// line for each entry the scan left out (naming the shard that found it, in a sharded
// batch). Empty when it is open (or none was asked for);
// otherwise why not.
QString openReport(ResultLog& log, const QString& reportFile, const QList<BatchFile>& files,
                   const BatchPlan& plan, const LeftOutEntries& leftOut,
                   const Shard& shard = Shard());

// The end of the run for its report: how many lines it lost, if any, printed; a report that
// lost lines makes a run that converted everything end as one that did not.
int statusWithReport(int status, const ResultLog& log);

// True when the error output is a terminal.
bool errorOutputIsTerminal();
