#include "core/convert/BatchRunner.h"

#include "core/convert/ConverterProcess.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <numeric>

BatchRunner::BatchRunner(QString converter, int jobs, QObject* parent)
    : QObject(parent), converter_(std::move(converter)), jobs_(std::max(1, jobs)) {}

BatchRunner::~BatchRunner() {
    stopping_ = true;
    for (Slot& slot : slots_) {
        // Ended here without a result: the process removes the unfinished output itself.
        disconnect(slot.process, nullptr, this, nullptr);
        delete slot.process;
    }
    slots_.clear();
}

void BatchRunner::start(const QList<Item>& items) {
    if (started_) {
        return;
    }
    started_ = true;
    items_ = QVector<Item>(items.begin(), items.end());
    results_.resize(items_.size());
    claimOutputs();
    planOrder();
    startMore();
    finishIfDone();
}

void BatchRunner::claimOutputs() {
    outputs_.reserve(items_.size());
    for (const Item& item : items_) {
        outputs_ << FileConversion::claimOutput(item.source, item.outputPath, *claims_);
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
    while (!stopping_ && next_ < total() && runningCount() < jobs_) {
        const int index = order_[next_++];
        emit fileStarted(index);
        auto file =
            std::make_unique<FileConversion>(items_[index].source, outputs_[index], converter_);
        // Unfinished: the running files, this one and those still waiting.
        file->setThreads(threadPlan_.threadsFor(jobs_, total() - ended_));
        if (!file->prepare()) {
            record(index, file->result());
            continue;
        }
        auto* process = new ConverterProcess(this);
        process->setScratchFile(file->temporaryOutput());
        connect(process, &ConverterProcess::finished, this,
                [this, process] { onConverterEnded(process); });
        if (!process->start(file->program(), file->arguments())) {
            const ConversionResult result = file->finish(*process);
            delete process;
            record(index, result);
            continue;
        }
        slots_.push_back(Slot{index, std::move(file), process});
    }
    starting_ = false;
}

void BatchRunner::onConverterEnded(ConverterProcess* process) {
    const auto it = std::find_if(slots_.begin(), slots_.end(),
                                 [process](const Slot& slot) { return slot.process == process; });
    if (it == slots_.end()) {
        return;
    }
    const int index = it->index;
    const ConversionResult result = it->file->finish(*process);
    slots_.erase(it);
    process->deleteLater();  // we are inside its signal
    record(index, result);
    startMore();
    finishIfDone();
}

void BatchRunner::stop(int graceMs) {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    QList<QPointer<ConverterProcess>> running;
    for (const Slot& slot : slots_) {
        running << slot.process;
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
        ConverterProcess* process = slot.process;
        disconnect(process, nullptr, this, nullptr);
        const ConversionResult result = slot.file->finish(*process);
        slots_.pop_front();
        process->deleteLater();
        record(index, result);
    }
    finishIfDone();
}

void BatchRunner::record(int index, const ConversionResult& result) {
    results_[index] = result;
    ++ended_;
    if (result.converted) {
        ++converted_;
    }
    report_.add(items_[index].source, result);
    emit fileEnded(index);
}

void BatchRunner::finishIfDone() {
    if (!started_ || finishedSent_ || !slots_.empty() || (!stopping_ && next_ < total())) {
        return;
    }
    finishedSent_ = true;
    // Always from the event loop, so that a caller can connect and then enter the loop.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}
