// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/BatchRunner.h"

#include "core/converter/ConverterProcess.h"
#include "core/documents/PageCounter.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

BatchRunner::BatchRunner(QString converter, int jobs, QObject* parent)
    : QObject(parent), converter_(std::move(converter)), jobs_(std::max(1, jobs)) {}

BatchRunner::~BatchRunner() {
    stopping_ = true;
    for (File& file : files_) {
        if (file.process) {
            // Ended here without a result: the converter stops and removes its unfinished
            // output before its conversion removes the temporary file.
            disconnect(file.process, nullptr, this, nullptr);
            delete file.process;
            file.process = nullptr;
        }
    }
}

const std::optional<ConversionResult>& BatchRunner::result(int index) const {
    static const std::optional<ConversionResult> notTaken;
    return index >= 0 && index < takenCount() ? files_[index].result : notTaken;
}

void BatchRunner::start(const QList<Item>& items) {
    if (phase_ != Phase::NotStarted) {
        return;
    }
    ownSource_ = std::make_unique<ListItemSource>(items);
    start(*ownSource_);
}

void BatchRunner::start(BatchItemSource& source) {
    if (phase_ != Phase::NotStarted) {
        return;
    }
    phase_ = Phase::Running;
    source_ = &source;
    total_ = source.count();
    const QStringList sources = source.sources();
    for (const QString& path : sources) {
        claims_.reserve(path);
    }
    if (!pageCounter_) {
        ownCounter_ = std::make_unique<PageCounter>();
        pageCounter_ = ownCounter_.get();
    }
    // Counted on the counter's worker thread while the converters run; a result is judged
    // against the count as known when its converter has ended.
    pageCounter_->countAhead(sources);
    startMore();
    finishIfDone();
}

void BatchRunner::startMore() {
    if (inStartMore_) {
        return;  // a file that ended at once is being recorded; the outer loop goes on
    }
    inStartMore_ = true;
    while (!stopping_ && running_ < jobs_) {
        const std::optional<int> index = takeNext();
        if (!index || launch(*index) == Launch::Deferred) {
            break;
        }
    }
    inStartMore_ = false;
}

std::optional<int> BatchRunner::takeNext() {
    if (!again_.empty()) {
        const int index = again_.front();
        again_.pop_front();
        return index;
    }
    while (!sourceDrained_) {
        std::optional<Item> item = source_->next();
        if (!item) {
            sourceDrained_ = true;
            break;
        }
        const int index = static_cast<int>(files_.size());
        files_.emplace_back();
        files_.back().item = std::move(*item);
        claim(index);
        const int first = files_[index].sharesWith;
        if (first >= 0 && !files_[first].result) {
            waitingFor_.insert(first, index);  // goes on when the earlier file has ended
            continue;
        }
        return index;
    }
    return std::nullopt;
}

void BatchRunner::claim(int index) {
    File& file = files_[index];
    if (!file.item.refusal.isEmpty()) {
        return;
    }
    bool repeated = false;
    file.output =
        FileConversion::claimOutput(file.item.source, file.item.outputPath, claims_, &repeated);
    file.existedAtClaim = QFileInfo::exists(file.output);
    if (repeated) {
        file.sharesWith = firstWithOutput_.value(file.output, -1);
    } else {
        firstWithOutput_.insert(file.output, index);
    }
}

BatchRunner::Launch BatchRunner::launch(int index) {
    File& file = files_[index];
    if (!file.announced) {
        file.announced = true;
        emit fileStarted(index);
    }
    const Item& item = files_[index].item;
    if (!item.refusal.isEmpty()) {
        ConversionResult refused;
        refused.failure = FailureKind::NowhereToSave;
        refused.reason = item.refusal;
        refused.outputPath = item.outputPath;
        record(index, refused);
        return Launch::Ended;
    }
    const int first = files_[index].sharesWith;
    if (first >= 0 && files_[first].result && files_[first].result->converted) {
        record(index, ConversionResult{true, FailureKind::None, QString(),
                                       files_[first].result->outputPath});
        return Launch::Ended;
    }
    auto conversion = std::make_unique<FileConversion>(
        item.source, item.outputPath, item.converter.value_or(converter_), &claims_);
    conversion->useClaimedOutput(files_[index].output, files_[index].existedAtClaim);
    // Unfinished: the running files, this one and those still waiting.
    if (!item.threads) {
        const PageCount pages = item.pages ? item.pages : pageCounter_->knownPages(item.source);
        const QFileInfo source(item.source);
        conversion->setThreads(threadPlan_.threadsFor(
            jobs_, total_ - ended_, pages, pagesBeside(),
            source.isFile() ? std::optional<qint64>(source.size()) : std::nullopt));
    } else {
        conversion->setThreads(*item.threads);
    }
    if (item.identity) {
        conversion->recordIdentity(*item.identity);
    }
    conversion->setConverterOptions(converterOptions_);
    conversion->setPageLines(pageLines_);
    // A start that failed for lack of resources waits for a running converter to end; with
    // none running, waiting would not help, and the file fails with the system's reason.
    const auto deferIfShort = [&](const FileConversion& failed) {
        if (failed.lackedResources() && running_ > 0) {
            again_.push_front(index);
            return true;
        }
        return false;
    };
    if (!conversion->prepare()) {
        if (deferIfShort(*conversion)) {
            return Launch::Deferred;
        }
        record(index, conversion->result());
        return Launch::Ended;
    }
    auto* process = new ConverterProcess(this);
    process->setScratchFile(conversion->temporaryOutput());
    connect(process, &ConverterProcess::finished, this, [this, index] { onConverterEnded(index); });
    if (pageLines_) {
        connect(process, &ConverterProcess::errorOutputLine, this,
                [this, index](const QString& line) {
                    ConverterPageProgress& progress = files_[index].pageProgress;
                    if (!progress.addLine(line).isEmpty()) {
                        emit pagesDone(index, progress.pagesDone());
                    }
                });
    }
    if (!process->start(conversion->program(), conversion->arguments())) {
        const ConversionResult result = conversion->finish(*process);
        delete process;  // never started: no signal of it is on the stack
        if (deferIfShort(*conversion)) {
            return Launch::Deferred;
        }
        record(index, result);
        return Launch::Ended;
    }
    if (timeLimit_ > 0) {
        auto* timer = new QTimer(process);  // the process's child
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, index] { onTimeLimit(index); });
        timer->start(timeLimit_ * 1000);
    }
    files_[index].conversion = std::move(conversion);
    files_[index].process = process;
    ++running_;
    return Launch::Started;
}

std::optional<qint64> BatchRunner::pagesBeside() const {
    std::optional<qint64> sum = sourceDrained_ ? 0 : source_->waitingPages();
    for (const int index : again_) {
        const std::optional<int>& pages = files_[index].item.pages;
        if (!sum || !pages) {
            return std::nullopt;
        }
        *sum += *pages;
    }
    // The running converters' pages still to do: all of them unless their page lines told
    // otherwise.
    for (const File& file : files_) {
        if (!file.process) {
            continue;
        }
        if (!sum || !file.item.pages) {
            return std::nullopt;
        }
        *sum += std::max(0, *file.item.pages - file.pageProgress.pagesDone());
    }
    return sum;
}

void BatchRunner::onTimeLimit(int index) {
    File& file = files_[index];
    if (!file.process) {
        return;
    }
    file.conversion->setTimeLimitReached(timeLimit_);
    file.process->stop();  // its end is reported through onConverterEnded
}

void BatchRunner::onConverterEnded(int index) {
    File& file = files_[index];
    if (!file.process) {
        return;
    }
    // A result is judged against its source's pages. When the count has not come yet (a
    // quick conversion, the counter busy with an earlier file), the judgement waits for it
    // without blocking the thread; the slot stays taken meanwhile. Only for a count that
    // will come, and once: a source changed since it was counted is judged as it stands.
    if (!stopping_ && !file.countAwaited && !pageCounter_->isCounted(file.item.source) &&
        pageCounter_->isPending(file.item.source)) {
        file.countAwaited = true;
        const QString source = file.item.source;
        file.awaitingCount = connect(pageCounter_, &PageCounter::counted, this,
                                     [this, index, source](const QString& counted) {
                                         if (counted == source) {
                                             onConverterEnded(index);
                                         }
                                     });
        return;
    }
    judgeConverter(index);
    startMore();
    finishIfDone();  // last: a slot of finished() may delete the runner
}

void BatchRunner::judgeConverter(int index) {
    File& file = files_[index];
    disconnect(file.awaitingCount);
    ConverterProcess* const process = file.process;
    // We may be inside its finished(): Qt deletes it once that has returned.
    disconnect(process, nullptr, this, nullptr);
    process->deleteLater();
    file.process = nullptr;
    --running_;
    file.conversion->setExpectedPages(pageCounter_->knownPages(file.item.source));
    const ConversionResult result = file.conversion->finish(*process);
    file.conversion.reset();
    record(index, result);
}

void BatchRunner::stop(int graceMs) {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    // Files waiting for another attempt or for an earlier file stay not started.
    again_.clear();
    waitingFor_.clear();
    QList<int> running;
    for (int index = 0; index < takenCount(); ++index) {
        if (files_[index].process) {
            running << index;
        }
    }
    // Each stop waits for its converter's end, which reports through onConverterEnded.
    for (int index : std::as_const(running)) {
        if (files_[index].process) {
            files_[index].process->stop(graceMs);
        }
    }
    // A converter whose end was not reported is judged as it is (not ended, or stopped).
    for (int index : std::as_const(running)) {
        if (files_[index].process) {
            judgeConverter(index);
        }
    }
    finishIfDone();
}

void BatchRunner::record(int index, const ConversionResult& result) {
    File& file = files_[index];
    file.result = result;
    ++ended_;
    if (result.converted) {
        ++converted_;
    }
    report_.add(file.item.source, result);
    // Later files of the same file: converted at once when this one was, otherwise each
    // tries for itself. Either way they go before new files.
    QList<int> later = waitingFor_.values(index);
    waitingFor_.remove(index);
    std::sort(later.begin(), later.end());
    if (!stopping_) {
        for (auto it = later.rbegin(); it != later.rend(); ++it) {
            again_.push_front(*it);
        }
    }
    emit fileEnded(index);
}

void BatchRunner::finishIfDone() {
    const bool moreToStart = !sourceDrained_ || !again_.empty() || !waitingFor_.isEmpty();
    if (phase_ != Phase::Running || running_ > 0 || (!stopping_ && moreToStart)) {
        return;
    }
    phase_ = Phase::Finished;
    // Always from the event loop, so that a caller can connect and then enter the loop.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}
