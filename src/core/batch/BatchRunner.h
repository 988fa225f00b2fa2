// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/BatchItem.h"
#include "core/batch/RunTally.h"
#include "core/job/RunSettings.h"
#include "core/results/OutputClaims.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>

class ConversionJob;
class PageCounter;
class ResultChecker;

// Converts files with up to `jobs` converters running at once, without threads: it only
// schedules. Each file becomes a ConversionJob, which owns its conversion from the claim of
// its output name to its verdict; each ended job makes room for the next file, which the
// runner takes from its source of items (see BatchItemSource) only then. Files are numbered
// in the order they are taken; the source decides that order (the command line shares the
// work out, the largest first; see startOrder). The runner decides each converter's threads
// when it starts, and keeps the one tally of results.
//
// Every source of the run is reserved before the first start, so that no result replaces a
// file the run converts. A file that names the same file as an earlier one (after resolving
// links) with the same wanted output shares its output: it waits for the earlier one and
// counts as converted when that one is; when the earlier one failed, it tries for itself. A
// converter that cannot start because the system is short of file descriptors, processes or
// memory is tried again when a running one has ended.
//
//     BatchRunner runner(settings, 4);
//     connect(&runner, &BatchRunner::finished, &app, &QCoreApplication::quit);
//     runner.start(items);          // or start(source) for files decided one by one
//     app.exec();
class BatchRunner : public QObject {
    Q_OBJECT
public:
    using Item = BatchItem;

    // settings: what every file's job is handed, unless its item brings its own.
    BatchRunner(RunSettings settings, int jobs, QObject* parent = nullptr);
    ~BatchRunner() override;

    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // Where the run learns its sources' pages (see PageCounter); set before start(). Without
    // one the runner counts with its own. The run queues every source for counting when it
    // starts, and each result is judged against its source's pages as known once its
    // converter has ended. The counter must outlive the run.
    void setPageCounter(PageCounter* counter) { pageCounter_ = counter; }

    // Starts the run over the items in their order; returns at once. finished() follows
    // from the event loop, also when no file could be started. A runner runs once.
    void start(const QList<Item>& items);
    // The same over a source that must outlive the run.
    void start(BatchItemSource& source);

    // Stops the run: no further file is started, and every running converter is ended with
    // its helpers and its unfinished output removed. Earlier results stay. finished() follows.
    void stop(int graceMs = 2000);

    const RunSettings& settings() const { return *settings_; }
    int jobs() const { return jobs_; }
    // The files of the run as its source counted them at the start.
    int total() const { return total_; }
    // The files taken from the source so far.
    int takenCount() const { return static_cast<int>(files_.size()); }
    int runningCount() const { return running_; }
    bool wasStopped() const { return stopping_; }
    bool isFinished() const { return phase_ == Phase::Finished; }

    // A file that has been taken (index below takenCount()).
    const Item& item(int index) const;
    // The verdicts of the files that have ended.
    const RunTally& tally() const { return tally_; }
    // The result of a file that has ended; nothing for one that is running, never started
    // or never taken.
    const std::optional<ConversionResult>& result(int index) const { return tally_.result(index); }
    int endedCount() const { return tally_.endedCount(); }
    int convertedCount() const { return tally_.convertedCount(); }

signals:
    void fileStarted(int index);
    void fileEnded(int index);
    // A running file's converter has told that `pages` of its pages are done (with page
    // lines on; see RunSettings).
    void pagesDone(int index, int pages);
    // A running file's text recognition has ended `ended` of the `total` pages it
    // recognises (with text recognition on; see RunSettings).
    void pagesRecognised(int index, int ended, int total);
    void finished();

private:
    struct File {
        std::unique_ptr<ConversionJob> job;
        int sharesWith = -1;     // the earlier file with the same source and output, or -1
        bool announced = false;  // fileStarted() has been emitted
    };
    enum class Phase { NotStarted, Running, Finished };
    enum class Launch { Started, Ended, Deferred };

    void startMore();
    std::optional<int> takeNext();
    int take(Item item);
    Launch launch(int index);
    // A file's share of the machine when it starts: its converter's threads, and the
    // processors it gets (as many page ranges as its document may be split into).
    struct Share {
        int threads = 0;
        int processors = 0;
    };
    Share shareFor(const ConversionJob& job) const;
    // The pages still to do beside a file that starts now: those of the files still to
    // start and those the running converters have left, when all are known.
    std::optional<qint64> pagesBeside() const;
    void onJobEnded(int index);
    void record(int index);
    void finishIfDone();

    std::shared_ptr<const RunSettings> settings_;
    int jobs_;
    std::unique_ptr<PageCounter> ownCounter_;
    PageCounter* pageCounter_ = nullptr;
    std::unique_ptr<ResultChecker> checker_;     // outlives every job
    std::unique_ptr<ListItemSource> ownSource_;  // for start(items)
    BatchItemSource* source_ = nullptr;
    bool sourceDrained_ = false;
    OutputClaims claims_;
    std::deque<File> files_;  // a deque: adding a file moves no other
    QHash<QString, int> firstWithOutput_;
    QMultiHash<int, int> waitingFor_;  // earlier file -> later files of the same file
    std::deque<int> again_;  // taken files to launch before new ones (deferred, or repeats)
    RunTally tally_;
    int total_ = 0;
    int running_ = 0;
    Phase phase_ = Phase::NotStarted;
    bool stopping_ = false;
    bool inStartMore_ = false;  // a file ended at once while more are being started
};
