// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class RunTally;

// How many failed files the closing message names one by one.
inline constexpr int kListedFailures = 10;

// The message that ends a run in the window: "Done." when every file was converted.
// Otherwise how many of how many files failed, where the converter was looked for when it
// was missing (said once), and the source and reason of the first failed files.
QString runMessage(const RunTally& tally, const QString& programFolder);
