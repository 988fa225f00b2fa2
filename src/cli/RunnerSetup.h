// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/converter/ConverterThreads.h"

#include <QString>

#include <memory>

class BatchRunner;
class PageCounter;
struct ConvertRequest;

// What the run found out about its converter before any file starts.
struct ConverterFacts {
    QString converter;       // the program to run
    ThreadPlan threadPlan;   // from its help and --threads
    bool pageLines = false;  // it tells its pages with -v (helpOffersPageLines)
    PageCounter* pageCounter =
        nullptr;  // where the run learns its sources' pages; outlives the run
};

// The command line's runner, made and set up in this one place: its converter and jobs,
// threads, converter options, page lines, time limit and page counter.
std::unique_ptr<BatchRunner> makeRunner(const ConvertRequest& request, const ConverterFacts& facts);
