// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/BatchRunner.h"

#include "core/convert/ConverterProcess.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <numeric>

BatchRunner::BatchRunner(QString converter, int jobs, QObject* parent)
    : QObject(parent), converter_(std::move(converter)), jobs_(std::max(1, jobs)) {}

BatchRunner::~BatchRunner() {
    stopping_ = true;
    for (Slot& slot : slots_) {
        // Ended here without a result: the process removes the unfinished output itself.
        disconnect(slot.process.get(), nullptr, this, nullptr);
    }
    slots_.clear();
}

void BatchRunner::retire(std::unique_ptr<ConverterProcess> process) {
    disconnect(process.get(), nullptr, this, nullptr);
    retired_.push_back(std::move(process));
}

void BatchRunner::start(const QList<Item>& items) {
    if (started_) {
        return;
    }
    started_ = true;
    items_ = QVector<Item>(items.begin(), items.end());
    results_.resize(items_.size());
    announced_.fill(false, items_.size());
    claimOutputs();
    planOrder();
    startMore();
    finishIfDone();
}

void BatchRunner::claimOutputs() {
    for (const Item& item : items_) {
        claims_->reserve(item.source);
    }
    outputs_.reserve(items_.size());
    existed_.reserve(items_.size());
    sharesWith_.reserve(items_.size());
    QHash<QString, int> firstWithOutput;
    for (int i = 0; i < items_.size(); ++i) {
        bool repeated = false;
        const QString output = FileConversion::claimOutput(items_[i].source, items_[i].outputPath,
                                                           *claims_, &repeated);
        outputs_ << output;
        existed_ << QFileInfo::exists(output);
        // The earlier row may belong to an earlier runner of the same run (the window's).
        sharesWith_ << (repeated ? firstWithOutput.value(output, -1) : -1);
        if (!repeated) {
            firstWithOutput.insert(output, i);
        }
    }
}

void BatchRunner::planOrder() {
    order_.resize(items_.size());
    std::iota(order_.begin(), order_.end(), 0);
    if (jobs_ == 1) {
        return;
    }
    // The source's size stands for its conversion time: longest first.
    QVector<qint64> sizes(items_.size());
    for (int i = 0; i < items_.size(); ++i) {
        sizes[i] = QFileInfo(items_[i].source).size();
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [&sizes](int a, int b) { return sizes[a] > sizes[b]; });
}

void BatchRunner::startMore() {
    if (starting_) {
        return;  // a file that failed at once is being recorded; the outer loop goes on
    }
    starting_ = true;
    while (!stopping_ && runningCount() < jobs_) {
        const int index = takeNext();
        if (index < 0 || launch(index) == Launch::Deferred) {
            break;
        }
    }
    starting_ = false;
}

int BatchRunner::takeNext() {
    if (!retry_.isEmpty()) {
        return retry_.takeFirst();
    }
    if (!ready_.isEmpty()) {
        return ready_.takeFirst();
    }
    while (next_ < total()) {
        const int index = order_[next_++];
        const int first = sharesWith_[index];
        if (first >= 0 && !results_[first]) {
            waiting_ << index;  // goes on when the earlier row of the same file has ended
            continue;
        }
        return index;
    }
    return -1;
}

BatchRunner::Launch BatchRunner::launch(int index) {
    if (!announced_[index]) {
        announced_[index] = true;
        emit fileStarted(index);
    }
    if (endAsRepeat(index)) {
        return Launch::Ended;
    }
    auto file = std::make_unique<FileConversion>(items_[index].source, items_[index].outputPath,
                                                 converter_, claims_);
    file->useClaimedOutput(outputs_[index], existed_[index]);
    if (items_[index].identity) {
        file->recordIdentity(*items_[index].identity);
    }
    // Unfinished: the running files, this one and those still waiting.
    file->setThreads(threadPlan_.threadsFor(jobs_, total() - ended_));
    file->setConverterOptions(converterOptions_);
    // A start that failed for lack of resources waits for a running converter to end; with
    // none running, waiting would not help, and the file fails with the system's reason.
    const auto deferIfShort = [&](const FileConversion& failed) {
        if (failed.lackedResources() && runningCount() > 0) {
            retry_.prepend(index);
            return true;
        }
        return false;
    };
    if (!file->prepare()) {
        if (deferIfShort(*file)) {
            return Launch::Deferred;
        }
        record(index, file->result());
        return Launch::Ended;
    }
    auto owned = std::make_unique<ConverterProcess>();
    ConverterProcess* const process = owned.get();
    process->setScratchFile(file->temporaryOutput());
    connect(process, &ConverterProcess::finished, this,
            [this, process] { onConverterEnded(process); });
    if (!process->start(file->program(), file->arguments())) {
        const ConversionResult result = file->finish(*process);
        owned.reset();
        if (deferIfShort(*file)) {
            return Launch::Deferred;
        }
        record(index, result);
        return Launch::Ended;
    }
    if (timeLimit_ > 0) {
        auto* timer = new QTimer(process);  // the process's child
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, process] { onTimeLimit(process); });
        timer->start(timeLimit_ * 1000);
    }
    slots_.push_back(Slot{index, std::move(file), std::move(owned)});
    return Launch::Started;
}

bool BatchRunner::endAsRepeat(int index) {
    const int first = sharesWith_[index];
    QString output;
    if (first >= 0 && results_[first] && results_[first]->converted) {
        output = results_[first]->outputPath;
    } else {
        output = claims_->convertedOutput(items_[index].source, items_[index].outputPath);
    }
    if (output.isEmpty()) {
        return false;
    }
    record(index, ConversionResult{true, FailureKind::None, QString(), output});
    return true;
}

void BatchRunner::onTimeLimit(ConverterProcess* process) {
    const auto it = std::find_if(slots_.begin(), slots_.end(), [process](const Slot& slot) {
        return slot.process.get() == process;
    });
    if (it == slots_.end()) {
        return;
    }
    it->file->setTimeLimitReached(timeLimit_);
    process->stop();  // its end is reported through onConverterEnded
}

void BatchRunner::onConverterEnded(ConverterProcess* process) {
    const auto it = std::find_if(slots_.begin(), slots_.end(), [process](const Slot& slot) {
        return slot.process.get() == process;
    });
    if (it == slots_.end()) {
        return;
    }
    // Converters that ended before this one have returned from their signals by now,
    // unless this end runs inside another's (a stop called from a slot of ours).
    if (endsInProgress_ == 0) {
        retired_.clear();
    }
    ++endsInProgress_;
    const int index = it->index;
    const ConversionResult result = it->file->finish(*process);
    retire(std::move(it->process));  // we are inside its signal
    slots_.erase(it);
    record(index, result);
    startMore();
    --endsInProgress_;
    finishIfDone();  // last: a slot of finished() may delete the runner
}

void BatchRunner::stop(int graceMs) {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    // Files waiting for another attempt or for an earlier row stay not started.
    retry_.clear();
    ready_.clear();
    // A stop may end a converter at once, and the next one's end deletes it: hence guarded
    // pointers.
    QList<QPointer<ConverterProcess>> running;
    for (const Slot& slot : slots_) {
        running << slot.process.get();
    }
    // Each stop waits for its converter's end, which reports through onConverterEnded.
    for (const QPointer<ConverterProcess>& process : running) {
        if (process) {
            process->stop(graceMs);
        }
    }
    // A converter whose end was not reported is judged as it is (not ended, or stopped).
    while (!slots_.empty()) {
        Slot& slot = slots_.front();
        const int index = slot.index;
        disconnect(slot.process.get(), nullptr, this, nullptr);
        const ConversionResult result = slot.file->finish(*slot.process);
        retire(std::move(slot.process));
        slots_.pop_front();
        record(index, result);
    }
    finishIfDone();
}

void BatchRunner::record(int index, const ConversionResult& result) {
    results_[index] = result;
    ++ended_;
    if (result.converted) {
        ++converted_;
        claims_->noteConverted(items_[index].source, items_[index].outputPath, result.outputPath);
    }
    report_.add(items_[index].source, result);
    emit fileEnded(index);
    settleRepeatsOf(index);
}

void BatchRunner::settleRepeatsOf(int index) {
    QList<int> settled;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (sharesWith_[*it] == index) {
            settled << *it;
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    for (int row : std::as_const(settled)) {
        if (results_[index]->converted) {
            launch(row);  // ends at once as converted
        } else if (!stopping_) {
            ready_ << row;  // the earlier row failed: this one tries for itself
        }
    }
}

void BatchRunner::finishIfDone() {
    const bool moreToStart =
        next_ < total() || !retry_.isEmpty() || !ready_.isEmpty() || !waiting_.isEmpty();
    if (!started_ || finishedSent_ || !slots_.empty() || (!stopping_ && moreToStart)) {
        return;
    }
    finishedSent_ = true;
    // Always from the event loop, so that a caller can connect and then enter the loop.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}
