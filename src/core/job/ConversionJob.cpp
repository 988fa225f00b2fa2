// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/job/ConversionJob.h"

#include "core/converter/ConverterProcess.h"
#include "core/documents/PageCounter.h"
#include "core/documents/ResultChecker.h"
#include "core/job/JobVerdict.h"
#include "core/ocr/TextRecognition.h"
#include "core/results/OutputClaims.h"
#include "core/results/ResultPlacement.h"
#include "core/split/SplitConversion.h"
#include "platform/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>

ConversionJob::ConversionJob(FileRequest request, std::shared_ptr<const RunSettings> runSettings,
                             OutputClaims& claims, PageCounter& counter, ResultChecker& checker,
                             QObject* parent)
    : QObject(parent),
      request_(std::move(request)),
      settings_(request_.settings ? request_.settings : std::move(runSettings)),
      claims_(claims),
      counter_(counter),
      checker_(checker),
      output_(request_.outputPath) {
    // A refused file takes no name from the others.
    if (request_.refusal.isEmpty()) {
        output_ = claims_.claimFor(request_.source, request_.outputPath, &sharesOutput_);
        existedAtClaim_ = QFileInfo::exists(output_);
    }
    result_.outputPath = output_;
}

ConversionJob::~ConversionJob() {
    delete recognition_;  // stops its programs and removes what it made
    delete split_;        // the same
    if (process_) {
        // Ended here without a verdict: the converter stops and removes its unfinished output
        // before the job removes what is left of it.
        disconnect(process_, nullptr, this, nullptr);
        delete process_;
        process_ = nullptr;
    }
    removeUnfinished();
}

ConversionResult ConversionJob::fail(FailureKind kind, const QString& reason) const {
    return ConversionResult::failed(kind, reason, output_);
}

int ConversionJob::pagesDone() const {
    return pageLines_ ? pageLines_->pagesDone() : splitPages_;
}

void ConversionJob::endAsConverted(const QString& output) {
    result_ = ConversionResult::madeAt(output);
    ended_ = true;
}

ConversionJob::Start ConversionJob::failToStart(const ConversionResult& failure,
                                                bool shortOfResources) {
    removeUnfinished();
    result_ = failure;
    ended_ = !shortOfResources;
    return shortOfResources ? Start::ShortOfResources : Start::Ended;
}

ConversionJob::Start ConversionJob::start(int threads, int processors) {
    if (!request_.refusal.isEmpty()) {
        return failToStart(fail(FailureKind::NowhereToSave, request_.refusal), false);
    }
    const RunSettings& settings = *settings_;
    if (const auto refused = refusalBeforeStart(request_.source, output_, settings.converter)) {
        return failToStart(*refused, false);
    }
    // The record of the source is read now, before the converter reads the source.
    if (request_.identity) {
        identity_ = identityOfSource(request_.source, request_.identity->relativePath,
                                     settings.recordedOptions());
    }
    const UnfinishedOutput unfinished = createUnfinishedOutput(QFileInfo(output_).absolutePath());
    if (unfinished.path.isEmpty()) {
        return failToStart(fail(FailureKind::CannotWriteFolder, unfinished.reason),
                           unfinished.shortOfResources);
    }
    unfinished_ = unfinished.path;
    begun_.start();
    threads_ = threads;
    processors_ = processors > 0 ? processors : threads;
    if (awaitsCountToSplit()) {
        waitForCountToSplit();
        return Start::Running;
    }
    return startConverterOrSplit();
}

ConversionJob::Start ConversionJob::startConverter() {
    const RunSettings& settings = *settings_;
    process_ = new ConverterProcess(*settings.profile, this);
    process_->setScratchFile(unfinished_);
    wireProcess();
    const ConverterCall call{unfinished_, request_.source, threads_, settings.converterOptions,
                             settings.pageLines};
    if (!process_->start(settings.converter, settings.profile->arguments(call))) {
        const ConversionResult failure = *failureOfConverterRun(*process_, 0, output_);
        const bool shortOfResources = process_->startLackedResources();
        delete process_;  // never started: no signal of it is on the stack
        process_ = nullptr;
        return failToStart(failure, shortOfResources);
    }
    if (settings.timeLimitSeconds > 0) {
        timeLimit_ = new QTimer(this);
        timeLimit_->setSingleShot(true);
        connect(timeLimit_, &QTimer::timeout, this, [this] {
            if (process_ && countAwaited_) {
                judge();  // the converter has ended; its source's count came too late to matter
            } else if (process_) {
                timedOut_ = true;
                process_->stop();  // its end is judged through onConverterEnded
            }
        });
        // One limit for the file: a whole conversion after failed ranges gets what is left.
        timeLimit_->start(std::chrono::milliseconds(timeLeftMs()));
    }
    return Start::Running;
}

qint64 ConversionJob::timeLeftMs() const {
    const int limit = settings_->timeLimitSeconds;
    if (limit <= 0) {
        return 0;
    }
    return std::max<qint64>(1, qint64{limit} * 1000 - begun_.elapsed());
}

void ConversionJob::wireProcess() {
    connect(process_, &ConverterProcess::finished, this, &ConversionJob::onConverterEnded);
    if (!settings_->pageLines) {
        return;
    }
    pageLines_ = settings_->profile->followPageLines();
    connect(process_, &ConverterProcess::errorOutputLine, this, [this](const QString& line) {
        if (pageLines_->addLine(line)) {
            emit pagesDoneChanged(pageLines_->pagesDone());
        }
    });
}

void ConversionJob::onConverterEnded() {
    if (process_ && !waitForCount()) {
        judge();
    }
}

// A result is judged against its source's pages. When the count has not come yet (a quick
// conversion, the counter busy with an earlier file), the judgement waits for it without
// blocking the thread, and the file is counted at once, never behind another file's count.
// Only for a count that will come, and once: a source changed since it was counted is judged
// as it stands.
bool ConversionJob::waitForCount() {
    const QString& source = request_.source;
    if (stopping_ || countAwaited_ || counter_.isCounted(source) || !counter_.isPending(source)) {
        return false;
    }
    countAwaited_ = true;
    awaitingCount_ =
        connect(&counter_, &PageCounter::counted, this, [this](const QString& counted) {
            if (counted == request_.source) {
                onConverterEnded();
            }
        });
    counter_.countNow(source);
    return true;
}

void ConversionJob::judge() {
    disconnect(awaitingCount_);
    if (timeLimit_) {
        timeLimit_->stop();
    }
    ConverterProcess* const process = process_;
    process_ = nullptr;
    // We may be inside its finished(): Qt deletes it once that has returned.
    disconnect(process, nullptr, this, nullptr);
    process->deleteLater();
    const int limit = timedOut_ ? settings_->timeLimitSeconds : 0;
    if (const auto failure = failureOfConverterRun(*process, limit, output_)) {
        end(*failure);
        return;
    }
    checkResult();
}

// The written file is read in the checker's child, never here; the job waits for its
// answer without blocking the thread, and a stop meanwhile ends it at once.
void ConversionJob::checkResult() {
    checking_ = true;
    awaitingCheck_ = connect(&checker_, &ResultChecker::checked, this,
                             [this](const QString& written, const ResultReading& reading) {
                                 if (checking_ && written == unfinished_) {
                                     checking_ = false;
                                     disconnect(awaitingCheck_);
                                     keepResult(reading);
                                 }
                             });
    checker_.check(unfinished_);
}

void ConversionJob::keepResult(const ResultReading& reading) {
    const auto checked = judgeWrittenResult(reading, counter_.knownPages(request_.source), output_);
    if (const auto* failure = std::get_if<ConversionResult>(&checked)) {
        end(*failure);
        return;
    }
    resultPages_ = std::get<int>(checked);
    if (!settings_->ocrLanguages.isEmpty()) {
        recogniseText();  // placed once its text is in
        return;
    }
    placeCheckedResult();
}

void ConversionJob::recogniseText() {
    const RecognitionRequest request{unfinished_, *resultPages_, settings_->ocrLanguages,
                                     std::max(1, threads_), settings_->timeLimitSeconds};
    recognition_ = new TextRecognition(request, this);
    connect(recognition_, &TextRecognition::finished, this, &ConversionJob::onTextRecognised);
    connect(recognition_, &TextRecognition::pagesRecognised, this,
            &ConversionJob::pagesRecognisedChanged);
    recognition_->start();
}

void ConversionJob::onTextRecognised(const RecognitionOutcome& outcome) {
    recognition_->deleteLater();  // we are inside its finished()
    recognition_ = nullptr;
    recognised_ = outcome.tally;
    if (!outcome.textedDocument.isEmpty()) {
        QFile::remove(unfinished_);
        unfinished_ = outcome.textedDocument;
    }
    placeCheckedResult();
}

// Puts the proven result in place of the output, with the record of its source.
void ConversionJob::placeCheckedResult() {
    if (isWriteProtected(output_)) {
        end(fail(FailureKind::CannotReplace, writeProtectedReason(output_)));
        return;
    }
    // The record goes onto the unfinished file, so that it arrives with the result; where
    // the file system keeps no attributes, it follows as a record file once moved.
    const std::optional<UnfinishedRecord> record =
        identity_ ? std::make_optional(recordOnUnfinishedResult(unfinished_, *identity_))
                  : std::nullopt;
    const ResultPlacement placement =
        placeResult(unfinished_, output_, existedAtClaim_, request_.outputPath, claims_);
    output_ = placement.output;
    if (!placement.placed) {
        end(fail(FailureKind::CannotReplace, placement.reason));
        return;
    }
    unfinished_.clear();
    if (record && !record->onFile) {
        recordMovedResult(output_, *record);
    }
    ConversionResult made = ConversionResult::madeAt(output_);
    made.recognition = recognised_;
    end(made);
}

void ConversionJob::end(const ConversionResult& result) {
    removeUnfinished();
    result_ = result;
    result_.howConverted = howConverted_;
    ended_ = true;
    emit ended();
}

void ConversionJob::stop(int graceMs) {
    if (startWait_) {
        disconnect(awaitingStartCount_);
        std::exchange(startWait_, nullptr)->deleteLater();
        end(fail(FailureKind::Stopped, QStringLiteral("the conversion was stopped")));
        return;
    }
    if (split_) {
        split_->stop(graceMs);
        std::exchange(split_, nullptr)->deleteLater();
        end(fail(FailureKind::Stopped, QStringLiteral("the conversion was stopped")));
        return;
    }
    if (checking_) {
        checking_ = false;
        disconnect(awaitingCheck_);
        end(fail(FailureKind::Stopped, QStringLiteral("the conversion was stopped")));
        return;
    }
    if (recognition_) {
        recognition_->stop();
        std::exchange(recognition_, nullptr)->deleteLater();
        end(fail(FailureKind::Stopped, QStringLiteral("the conversion was stopped")));
        return;
    }
    if (!process_) {
        return;
    }
    stopping_ = true;
    process_->stop(graceMs);  // its end is judged through onConverterEnded
    if (process_) {
        judge();  // its end was not reported: judged as it is (not ended, or stopped)
    }
}

void ConversionJob::removeUnfinished() {
    if (!unfinished_.isEmpty()) {
        QFile::remove(unfinished_);
        unfinished_.clear();
    }
}
