// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <thread>

// Counts the pages of a run's sources ahead of the converter, on a worker thread of its
// own, so that neither the window's thread nor a converter's start waits for it. The worker
// is a plain thread without an event loop: starting it needs no file descriptor, so a
// process that has run out of them still counts (or fails to open the file, and the count
// stays unknown) instead of ending. Each count is kept for the run under the file's path,
// size and modification time: a file changed since its count (same path, other size or
// time) is unknown again until it is counted anew. A file the PDF library cannot open stays unknown
// (an empty PageCount); the converter's own verdict decides then.
//
//     PageCounter counter;
//     connect(&counter, &PageCounter::counted, ...);   // one signal per file counted
//     counter.countAhead(sources);                     // in the order they will run
//     ... later, on the same thread:
//     file.setExpectedPages(counter.knownPages(source));
//
// Who else can write here: sources may lie in folders other users or machines write to,
// and may be replaced while they are counted. Each file is opened once, without waiting (a
// FIFO or device is never read) and counted from that open file; a file replaced after
// its count has another size or time and is no longer known. The count of a file swapped
// for another one of the same size and time within the same second cannot be told apart:
// the converter's page lines and the result's check still see the real document.
class PageCounter : public QObject {
    Q_OBJECT
public:
    explicit PageCounter(QObject* parent = nullptr);
    // Drops the files still waiting and waits for the one being counted.
    ~PageCounter() override;

    PageCounter(const PageCounter&) = delete;
    PageCounter& operator=(const PageCounter&) = delete;

    // Queues the files for counting in list order, after those already queued; files
    // counted or queued before are not counted again.
    void countAhead(const QStringList& sources);

    // The pages of the file as far as known now: empty when it has not been counted yet,
    // could not be counted, or has changed since. Never waits.
    PageCount knownPages(const QString& source) const;
    // True when the file has been counted (whatever the answer) and has not changed since.
    bool isCounted(const QString& source) const;
    // True when the file is queued or being counted: counted() will follow for it.
    bool isPending(const QString& source) const;
    // Files queued and not yet counted.
    int waitingCount() const;

signals:
    // A file has been counted; `pages` is empty when it could not be.
    void counted(const QString& source, PageCount pages);

private:
    // A file as it was when counted; a later look that differs makes the count stale.
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp& other) const {
            return size == other.size && modified == other.modified;
        }
    };
    struct Entry {
        Stamp stamp;
        PageCount pages;
        bool done = false;
    };

    static Stamp stampOf(const QString& path);
    void countWaiting();  // on the worker thread
    void joinWorker();
    void giveUpWaiting();
    const Entry* currentEntry(const QString& source, const Stamp& now) const;

    mutable QMutex mutex_;
    QHash<QString, Entry> entries_;  // every file queued, counted or not
    QStringList waiting_;
    bool workerRunning_ = false;
    bool closing_ = false;
    std::thread worker_;  // started and joined on the owner's thread only
};
