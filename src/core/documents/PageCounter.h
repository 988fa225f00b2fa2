// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ReaderChild;

// Counts the pages of a run's sources ahead of the converter, one file at a time, in a
// reading child (see ReaderChild and DocumentService.h): a document that would take
// gigabytes or minutes in the PDF library costs neither this program's memory nor its time.
// A file whose verdict waits for its count is counted at once in a child of its own
// (countNow), so that it never waits behind another file's slow count.
// A count that fails, runs out of memory or time leaves that file's pages unknown (an empty
// PageCount), the converter's own verdict decides then, and the next file gets a fresh
// child. Destroying the counter ends the child at once. Each count is kept for the run under
// the file's path, size and modification time: a file changed since its count (same path,
// other size or time) is unknown again until it is counted anew. Used on the thread that
// made it.
//
//     PageCounter counter;
//     connect(&counter, &PageCounter::counted, ...);   // one signal per file counted
//     counter.countAhead(sources);                     // in the order they will run
//     ... later:
//     file.setExpectedPages(counter.knownPages(source));
//
// Who else can write here: sources may lie in folders other users or machines write to,
// and may be replaced while they are counted. The child opens each file once, without
// waiting (a FIFO or device is never read) and counts from that open file; the file's size
// and time are taken before it is asked for, so a file replaced after that has another size
// or time and is no longer known. The count of a file swapped for another one of the same
// size and time within the same second cannot be told apart: the converter's page lines and
// the result's check still see the real document.
class PageCounter : public QObject {
    Q_OBJECT
public:
    explicit PageCounter(QObject* parent = nullptr);
    // Ends the child at once; the files still waiting stay uncounted.
    ~PageCounter() override;

    PageCounter(const PageCounter&) = delete;
    PageCounter& operator=(const PageCounter&) = delete;

    // Queues the files for counting in list order, after those already queued; files
    // counted or queued before are not counted again.
    void countAhead(const QStringList& sources);

    // Counts a queued file at once, beside the files queued before it, in a child that counts
    // only files asked for this way (one child for each such file counted at the same
    // time). Nothing changes for a file that is being counted already, or not queued.
    void countNow(const QString& source);

    // The pages of the file as far as known now: empty when it has not been counted yet,
    // could not be counted, or has changed since. Never waits.
    PageCount knownPages(const QString& source) const;
    // True when the file has been counted (whatever the answer) and has not changed since.
    bool isCounted(const QString& source) const;
    // True when the file is queued or being counted: counted() will follow for it.
    bool isPending(const QString& source) const;
    // Files queued and not yet counted.
    int waitingCount() const;

    // The program started as the reading child: by default the document reader. And the
    // time one file may take, by default kCountTimeLimitMs (see DocumentService.h).
    void setCountingProgram(const QString& program);
    void setTimeLimit(int milliseconds);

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
    std::unique_ptr<ReaderChild> makeChild();
    ReaderChild& idleUrgentChild();
    const Entry* currentEntry(const QString& source, const Stamp& now) const;
    void finish(const QString& source, PageCount pages);

    QHash<QString, Entry> entries_;  // every file queued, counted or not
    int waiting_ = 0;
    QString program_;  // empty: the default reading program
    int timeLimitMs_;
    std::unique_ptr<ReaderChild> child_;                // counts ahead, in list order
    std::vector<std::unique_ptr<ReaderChild>> urgent_;  // for countNow
};
