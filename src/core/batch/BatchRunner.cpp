// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/BatchRunner.h"

#include "core/documents/PageCounter.h"
#include "core/documents/ResultChecker.h"
#include "core/job/ConversionJob.h"

#include <algorithm>

BatchRunner::BatchRunner(RunSettings settings, int jobs, QObject* parent)
    : QObject(parent),
      settings_(std::make_shared<const RunSettings>(std::move(settings))),
      jobs_(std::max(1, jobs)),
      checker_(std::make_unique<ResultChecker>()) {}

BatchRunner::~BatchRunner() {
    stopping_ = true;
    // The jobs end their converters and remove their unfinished outputs as they go.
    files_.clear();
}

const BatchRunner::Item& BatchRunner::item(int index) const {
    return files_[static_cast<size_t>(index)].job->request();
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
    // Counted on the counter's worker while the converters run; a result is judged against
    // the count as known when its converter has ended.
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
        const int index = take(std::move(*item));
        const int first = files_[static_cast<size_t>(index)].sharesWith;
        if (first >= 0 && !tally_.result(first)) {
            waitingFor_.insert(first, index);  // goes on when the earlier file has ended
            continue;
        }
        return index;
    }
    return std::nullopt;
}

// Makes the file's job, which claims its output name.
int BatchRunner::take(Item item) {
    const int index = takenCount();
    auto job = std::make_unique<ConversionJob>(std::move(item), settings_, claims_, *pageCounter_,
                                               *checker_);
    connect(job.get(), &ConversionJob::ended, this, [this, index] { onJobEnded(index); });
    connect(job.get(), &ConversionJob::pagesDoneChanged, this,
            [this, index](int pages) { emit pagesDone(index, pages); });
    connect(job.get(), &ConversionJob::pagesRecognisedChanged, this,
            [this, index](int ended, int total) { emit pagesRecognised(index, ended, total); });
    File file{std::move(job), -1, false};
    if (file.job->sharesEarlierOutput()) {
        file.sharesWith = firstWithOutput_.value(file.job->output(), -1);
    } else if (file.job->request().refusal.isEmpty()) {
        firstWithOutput_.insert(file.job->output(), index);
    }
    files_.push_back(std::move(file));
    return index;
}

BatchRunner::Launch BatchRunner::launch(int index) {
    File& file = files_[static_cast<size_t>(index)];
    if (!file.announced) {
        file.announced = true;
        emit fileStarted(index);
    }
    ConversionJob& job = *file.job;
    const std::optional<ConversionResult>& earlier = tally_.result(file.sharesWith);
    if (earlier && earlier->converted) {
        job.endAsConverted(earlier->outputPath);
        record(index);
        return Launch::Ended;
    }
    const Share share = shareFor(job);
    switch (job.start(share.threads, share.processors)) {
        case ConversionJob::Start::Running:
            ++running_;
            return Launch::Started;
        case ConversionJob::Start::ShortOfResources:
            // Waits for a running converter to end; with none running, waiting would not
            // help, and the file fails with the system's reason.
            if (running_ > 0) {
                again_.push_front(index);
                return Launch::Deferred;
            }
            job.endWithShortage();
            break;
        case ConversionJob::Start::Ended:
            break;
    }
    record(index);
    return Launch::Ended;
}

BatchRunner::Share BatchRunner::shareFor(const ConversionJob& job) const {
    const Item& item = job.request();
    const PageCount pages = item.pages ? item.pages : pageCounter_->knownPages(item.source);
    const ThreadPlan& plan = job.settings().threads;
    // Unfinished: the running files, this one and those still waiting.
    const int unfinished = total_ - tally_.endedCount();
    const std::optional<qint64> beside = pagesBeside();
    return {plan.threadsFor(jobs_, unfinished, pages, beside, pdfBytes(item.source)),
            plan.processorsFor(jobs_, unfinished, pages, beside)};
}

std::optional<qint64> BatchRunner::pagesBeside() const {
    std::optional<qint64> sum = sourceDrained_ ? 0 : source_->waitingPages();
    for (const int index : again_) {
        const PageCount& pages = item(index).pages;
        if (!sum || !pages) {
            return std::nullopt;
        }
        *sum += *pages;
    }
    // The running converters' pages still to do: all of them unless their page lines told
    // otherwise.
    for (const File& file : files_) {
        if (!file.job->isRunning()) {
            continue;
        }
        const PageCount& pages = file.job->request().pages;
        if (!sum || !pages) {
            return std::nullopt;
        }
        *sum += std::max(0, *pages - file.job->pagesDone());
    }
    return sum;
}

void BatchRunner::onJobEnded(int index) {
    --running_;
    record(index);
    startMore();
    finishIfDone();  // last: a slot of finished() may delete the runner
}

void BatchRunner::stop(int graceMs) {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    // Files waiting for another attempt or for an earlier file stay not started.
    again_.clear();
    waitingFor_.clear();
    // Each stop waits for its converter's end, which the job reports through ended().
    for (File& file : files_) {
        file.job->stop(graceMs);
    }
    finishIfDone();
}

void BatchRunner::record(int index) {
    const ConversionJob& job = *files_[static_cast<size_t>(index)].job;
    tally_.add(index, job.request().source, job.result());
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
