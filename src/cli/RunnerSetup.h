// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/job/RunSettings.h"

#include <QString>

class ConverterHelp;
struct ConvertRequest;

// The command line's run settings, built in this one place once the converter has answered
// its help: the converter, the vetted converter options, the thread rule (with --threads),
// the time limit and its page lines (-v, when its help offers it).
RunSettings runSettingsFor(const ConvertRequest& request, const QString& converter,
                           const ConverterHelp& help);
