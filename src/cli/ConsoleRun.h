// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct ConvertRequest;

// Converts what the request names (its shard, less the files whose results are up to date
// with --skip-existing), showing progress and a summary on the error output, writing the
// report the request asks for, and stops cleanly on Ctrl-C or SIGTERM. In order: check (the
// output folder, the converter and its options), plan (scan, outputs, shard, report), run,
// summarise. Needs a QCoreApplication; creates no widget. Returns the exit status (see
// ExitStatus.h).
int runConversion(const ConvertRequest& request);
