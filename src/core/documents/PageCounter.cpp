// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/PageCounter.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>

#include <system_error>

// One worker at a time, so one file at a time: counting is mostly reading, beside
// converters that want the processors; and the PDF library is used from one thread only.
PageCounter::PageCounter(QObject* parent) : QObject(parent) {}

PageCounter::~PageCounter() {
    {
        QMutexLocker lock(&mutex_);
        closing_ = true;
        waiting_.clear();
    }
    joinWorker();
}

void PageCounter::joinWorker() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

PageCounter::Stamp PageCounter::stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    return {info.size(), info.lastModified()};
}

void PageCounter::countAhead(const QStringList& sources) {
    QMutexLocker lock(&mutex_);
    for (const QString& source : sources) {
        if (!entries_.contains(source)) {
            entries_.insert(source, Entry{});
            waiting_.append(source);
        }
    }
    if (workerRunning_ || waiting_.isEmpty()) {
        return;
    }
    workerRunning_ = true;
    lock.unlock();
    // A worker that found nothing more to count has ended or is about to: wait for it
    // (it holds no lock on its way out) before starting the next one.
    joinWorker();
    try {
        worker_ = std::thread([this] { countWaiting(); });
    } catch (const std::system_error&) {
        giveUpWaiting();
    }
}

void PageCounter::countWaiting() {
    for (;;) {
        QString source;
        {
            QMutexLocker lock(&mutex_);
            if (closing_ || waiting_.isEmpty()) {
                workerRunning_ = false;
                return;
            }
            source = waiting_.takeFirst();
        }
        // The stamp is taken before the count: a file changed during the count gets a
        // stamp that differs from what a later look sees, so its count is never trusted.
        const Stamp stamp = stampOf(source);
        const PageCount pages = stamp.size >= 0 ? countPdfPages(source) : std::nullopt;
        {
            QMutexLocker lock(&mutex_);
            entries_[source] = Entry{stamp, pages, true};
        }
        QMetaObject::invokeMethod(
            this, [this, source, pages] { emit counted(source, pages); }, Qt::QueuedConnection);
    }
}

void PageCounter::giveUpWaiting() {
    // No thread to count on (the system has none to give): every file waiting stays
    // unknown, and says so, so that nothing waits for a count that will never come.
    QStringList givenUp;
    {
        QMutexLocker lock(&mutex_);
        givenUp.swap(waiting_);
        for (const QString& source : givenUp) {
            entries_[source] = Entry{stampOf(source), std::nullopt, true};
        }
        workerRunning_ = false;
    }
    for (const QString& source : givenUp) {
        QMetaObject::invokeMethod(
            this, [this, source] { emit counted(source, std::nullopt); }, Qt::QueuedConnection);
    }
}

const PageCounter::Entry* PageCounter::currentEntry(const QString& source, const Stamp& now) const {
    const auto found = entries_.constFind(source);
    if (found == entries_.constEnd() || !found->done || !(found->stamp == now)) {
        return nullptr;
    }
    return &found.value();
}

PageCount PageCounter::knownPages(const QString& source) const {
    const Stamp now = stampOf(source);
    QMutexLocker lock(&mutex_);
    const Entry* entry = currentEntry(source, now);
    return entry ? entry->pages : std::nullopt;
}

bool PageCounter::isCounted(const QString& source) const {
    const Stamp now = stampOf(source);
    QMutexLocker lock(&mutex_);
    return currentEntry(source, now) != nullptr;
}

bool PageCounter::isPending(const QString& source) const {
    QMutexLocker lock(&mutex_);
    const auto found = entries_.constFind(source);
    return found != entries_.constEnd() && !found->done && !closing_;
}

int PageCounter::waitingCount() const {
    QMutexLocker lock(&mutex_);
    return static_cast<int>(waiting_.size());
}
