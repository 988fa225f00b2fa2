// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunnerSetup.h"

#include "cli/ConvertRequest.h"
#include "core/batch/BatchRunner.h"

std::unique_ptr<BatchRunner> makeRunner(const ConvertRequest& request,
                                        const ConverterFacts& facts) {
    auto runner = std::make_unique<BatchRunner>(facts.converter, request.jobs);
    runner->setPageCounter(facts.pageCounter);
    runner->setThreadPlan(facts.threadPlan);
    runner->setConverterOptions(request.converterOptions);
    runner->setTimeLimit(request.timeoutSeconds);
    runner->setPageLines(facts.pageLines);
    return runner;
}
