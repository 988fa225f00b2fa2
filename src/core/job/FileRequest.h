// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"
#include "core/job/RunSettings.h"
#include "core/results/ResultIdentity.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

// One file to convert, as a run hands it to its job.
struct FileRequest {
    FileRequest() = default;
    FileRequest(QString sourcePath, QString wantedOutput)
        : source(std::move(sourcePath)), outputPath(std::move(wantedOutput)) {}

    QString source;
    QString outputPath;  // the output wanted; a later file with the same one gets "(2)"
    // Settings fixed for this file alone (the window reads its options afresh for every
    // file); nothing takes the run's.
    std::shared_ptr<const RunSettings> settings;
    // Why the file cannot be converted at all (no place for its result); it then fails at
    // once with this reason, and no converter runs.
    QString refusal;
    // What the result is made from, recorded with it (see ResultIdentity.h); none in the
    // window's runs.
    std::optional<SourceIdentity> identity;
    QString note;  // why an existing result is converted again, for the report
    // The source's pages as counted when the run was planned; nothing when unknown or not
    // counted (the window's runs). Decides the threads of a long file (see ConverterThreads.h).
    PageCount pages;
};
