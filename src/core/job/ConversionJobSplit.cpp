// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a file's conversion that converts its document as page ranges side by side
// (RunSettings::splitParts; see core/split/SplitConversion.h), and falls back to a whole
// conversion when that fails.
#include "core/job/ConversionJob.h"

#include "core/converter/ConverterThreads.h"
#include "core/converter/pdf2djvu/PartOptions.h"
#include "core/documents/PageCounter.h"
#include "core/split/PageRanges.h"
#include "core/split/SplitConversion.h"

#include <QTimer>

#include <algorithm>
#include <utility>

ConversionJob::Start ConversionJob::startConverterOrSplit() {
    if (std::optional<SplitRequest> split = splitRequest()) {
        return startSplit(std::move(*split));
    }
    // Threads decided before the count came (the window's first file) follow the pages now.
    threads_ = settings_->threads.threadsOnceCounted(threads_, counter_.knownPages(request_.source),
                                                     pdfBytes(request_.source));
    return startConverter();
}

// A document that would be split where processors idle, whose count is still to come (the
// window starts its first file at once, while the run's counts have only begun).
bool ConversionJob::awaitsCountToSplit() const {
    const QString& source = request_.source;
    return settings_->splitParts < 2 && settings_->splitWhereProcessorsIdle && processors_ > 1 &&
           !counter_.isCounted(source) && counter_.isPending(source) &&
           splitRefusal(settings_->converterOptions).isEmpty();
}

// The file is counted at once in a child of its own (see PageCounter::countNow); the
// conversion starts when the count has come, or after kSplitCountWaitMs without it, whole.
void ConversionJob::waitForCountToSplit() {
    startWait_ = new QTimer(this);
    startWait_->setSingleShot(true);
    connect(startWait_, &QTimer::timeout, this, &ConversionJob::startAfterCount);
    awaitingStartCount_ =
        connect(&counter_, &PageCounter::counted, this, [this](const QString& counted) {
            if (counted == request_.source) {
                startAfterCount();
            }
        });
    counter_.countNow(request_.source);
    startWait_->start(kSplitCountWaitMs);
}

void ConversionJob::startAfterCount() {
    disconnect(awaitingStartCount_);
    std::exchange(startWait_, nullptr)->deleteLater();  // we may be inside its timeout
    if (startConverterOrSplit() != Start::Running) {
        end(result_);  // it could not start: result_ says why
    }
}

// Only a document whose pages are known now, with at least a page for each range (where
// processors would idle, kPagesPerPart), and whose converter options do not count the
// pages converted.
std::optional<SplitRequest> ConversionJob::splitRequest() const {
    const RunSettings& settings = *settings_;
    const PageCount pages = counter_.knownPages(request_.source);
    if (!pages) {
        return std::nullopt;
    }
    int parts = settings.splitParts;
    if (parts < 2 && settings.splitWhereProcessorsIdle) {
        parts = std::min(processors_, *pages / kPagesPerPart);
    }
    if (parts < 2 || *pages < 2 || !splitRefusal(settings.converterOptions).isEmpty()) {
        return std::nullopt;
    }
    SplitRequest split;
    split.converter = settings.converter;
    split.profile = settings.profile;
    split.source = request_.source;
    split.pages = *pages;
    split.parts = std::min(parts, *pages);
    split.firstPageCost = firstRangePageCost(settings.converterOptions,
                                             hasLightPages(pages, pdfBytes(request_.source)));
    split.options = settings.converterOptions;
    split.threadOption = threads_ > 0;
    split.pageLines = settings.pageLines;
    split.timeLimitMs = timeLeftMs();
    return split;
}

ConversionJob::Start ConversionJob::startSplit(SplitRequest request) {
    const int parts = request.parts;
    split_ = new SplitConversion(std::move(request), this);
    connect(split_, &SplitConversion::pagesDoneChanged, this, [this](int pages) {
        splitPages_ = pages;
        emit pagesDoneChanged(pages);
    });
    split_->start(unfinished_, [this, parts](const SplitOutcome& outcome) {
        std::exchange(split_, nullptr)->deleteLater();  // we are inside its end
        onSplitEnded(outcome, parts);
    });
    return Start::Running;
}

void ConversionJob::onSplitEnded(const SplitOutcome& outcome, int parts) {
    switch (outcome.kind) {
        case SplitOutcome::Kind::Joined:
            howConverted_ = QStringLiteral("in %1 parts").arg(parts);
            checkResult();
            return;
        case SplitOutcome::Kind::TimedOut:
            end(fail(FailureKind::TimedOut,
                     QStringLiteral("stopped after %1 s").arg(settings_->timeLimitSeconds)));
            return;
        case SplitOutcome::Kind::Fallback:
            howConverted_ =
                QStringLiteral("whole, as the %1 parts failed: %2").arg(parts).arg(outcome.reason);
            splitPages_ = 0;
            if (startConverter() != Start::Running) {
                end(result_);  // the converter could not be started: result_ says why
            }
            return;
    }
}
