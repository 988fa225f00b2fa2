// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunnerSetup.h"

#include "cli/ConvertRequest.h"
#include "core/converter/ConverterHelp.h"

RunSettings runSettingsFor(const ConvertRequest& request, const QString& converter,
                           const ConverterHelp& help) {
    RunSettings settings;
    settings.converter = converter;
    settings.converterOptions = request.converterOptions;
    settings.threads = help.planFor(converter, request.threads);
    // Threads the user fixed are the converter's; otherwise a document that would get
    // several processors is converted as page ranges side by side.
    settings.splitWhereProcessorsIdle = request.threads == 0;
    settings.timeLimitSeconds = request.timeoutSeconds;
    settings.ocrLanguages = request.ocrLanguages;
    // A converter that tells its pages (-v) shows the run's progress by pages.
    const std::optional<ConverterHelpAnswer> answer = help.answer(converter);
    settings.pageLines = answer && answer->offersPageLines();
    return settings;
}
