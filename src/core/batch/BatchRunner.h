// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/BatchItem.h"
#include "core/converter/pdf2djvu/ConverterProgress.h"
#include "core/converter/ConverterThreads.h"
#include "core/job/FileConversion.h"
#include "core/results/ResultIdentity.h"
#include "core/batch/RunReport.h"
#include "core/results/OutputClaims.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class ConverterProcess;
class PageCounter;

// Converts files with up to `jobs` converters running at once, without threads: each ended
// converter makes room for the next file, which the runner takes from its source of items
// (see BatchItemSource) only then. Files are numbered in the order they are taken; the
// source decides that order (the command line shares the work out, the largest first; see
// startOrder).
//
// Every source of the run is reserved before the first start, so that no result replaces
// a file the run converts; output names ("a.djvu", then "a (2).djvu") are claimed in the
// order the files are taken. A file that names the same file as an earlier one (after
// resolving links) with the same wanted output shares its output: it waits for the earlier
// one and counts as converted when that one is; when the earlier one failed, it tries for
// itself. A converter that cannot start because the system is short of file descriptors,
// processes or memory is tried again when a running one has ended.
//
//     BatchRunner runner(findConverter(folder), 4);
//     connect(&runner, &BatchRunner::finished, &app, &QCoreApplication::quit);
//     runner.start(items);          // or start(source) for files decided one by one
//     app.exec();
class BatchRunner : public QObject {
    Q_OBJECT
public:
    using Item = BatchItem;

    // converter: the program to run, empty when none was found (every file then fails),
    // unless an item names its own.
    BatchRunner(QString converter, int jobs, QObject* parent = nullptr);
    ~BatchRunner() override;

    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // What the run knows about converter threads; set before start(). By default the
    // converter gets no thread option. Each converter's count is fixed when it starts (see
    // threadsForConverter), unless its item fixes it.
    void setThreadPlan(const ThreadPlan& plan) { threadPlan_ = plan; }
    const ThreadPlan& threadPlan() const { return threadPlan_; }

    // The user's converter options, passed to every file's converter before "-o"; checked
    // beforehand (see ConverterOptions.h). None by default. Set before start().
    void setConverterOptions(const QStringList& options) { converterOptions_ = options; }

    // Runs every converter with "-v" and follows its page lines (pagesDone()); only for a
    // converter whose help offers it (helpOffersPageLines). Off by default. Set before start().
    void setPageLines(bool on) { pageLines_ = on; }

    // Stops a converter that runs longer than this many seconds; its file fails with
    // "stopped after N s". 0 (the default) sets no limit. Set before start().
    void setTimeLimit(int seconds) { timeLimit_ = seconds; }

    // Where the run learns its sources' pages (see PageCounter); set before start(). Without
    // one the runner counts with its own. The run queues every source for counting when it
    // starts, and each result is judged against its source's pages as known at that moment
    // (unknown leaves the converter's verdict alone). The counter must outlive the run.
    void setPageCounter(PageCounter* counter) { pageCounter_ = counter; }

    // Starts the run over the items in their order; returns at once. finished() follows
    // from the event loop, also when no file could be started. A runner runs once.
    void start(const QList<Item>& items);
    // The same over a source that must outlive the run.
    void start(BatchItemSource& source);

    // Stops the run: no further file is started, and every running converter is ended with
    // its helpers and its unfinished output removed. Earlier results stay. finished() follows.
    void stop(int graceMs = 2000);

    int jobs() const { return jobs_; }
    // The files of the run as its source counted them at the start.
    int total() const { return total_; }
    // The files taken from the source so far.
    int takenCount() const { return static_cast<int>(files_.size()); }
    int endedCount() const { return ended_; }
    int runningCount() const { return running_; }
    int convertedCount() const { return converted_; }
    bool wasStopped() const { return stopping_; }
    bool isFinished() const { return phase_ == Phase::Finished; }

    // A file that has been taken (index below takenCount()).
    const Item& item(int index) const { return files_[index].item; }
    // The result of a file that has ended; nothing for one that is running, never started
    // or never taken.
    const std::optional<ConversionResult>& result(int index) const;
    // The ended files, in the order they ended.
    const RunReport& report() const { return report_; }

signals:
    void fileStarted(int index);
    void fileEnded(int index);
    // A running file's converter has told that `pages` of its pages are done (with page
    // lines on; see setPageLines).
    void pagesDone(int index, int pages);
    void finished();

private:
    // Everything about one taken file.
    struct File {
        Item item;
        QString output;  // the claimed output
        bool existedAtClaim = false;
        int sharesWith = -1;     // the earlier file with the same source and output, or -1
        bool announced = false;  // fileStarted() has been emitted
        std::optional<ConversionResult> result;
        // While its converter runs: the conversion, and the converter (a child of the
        // runner, deleted later once it has ended).
        std::unique_ptr<FileConversion> conversion;
        ConverterProcess* process = nullptr;
        ConverterPageProgress pageProgress;
        // Its converter has ended before its source was counted: the judgement waits for
        // the count (see onConverterEnded).
        QMetaObject::Connection awaitingCount;
        bool countAwaited = false;
    };
    enum class Phase { NotStarted, Running, Finished };
    enum class Launch { Started, Ended, Deferred };

    void startMore();
    std::optional<int> takeNext();
    void claim(int index);
    Launch launch(int index);
    void onConverterEnded(int index);
    // Records the result of a file whose converter has ended or was given up on.
    void judgeConverter(int index);
    void onTimeLimit(int index);
    // The pages still to do beside a file that starts now: those of the files still to
    // start and those the running converters have left, when all are known.
    std::optional<qint64> pagesBeside() const;
    void record(int index, const ConversionResult& result);
    void finishIfDone();

    QString converter_;
    int jobs_;
    std::unique_ptr<PageCounter> ownCounter_;
    PageCounter* pageCounter_ = nullptr;
    int timeLimit_ = 0;
    bool pageLines_ = false;
    ThreadPlan threadPlan_;
    QStringList converterOptions_;
    std::unique_ptr<ListItemSource> ownSource_;  // for start(items)
    BatchItemSource* source_ = nullptr;
    bool sourceDrained_ = false;
    OutputClaims claims_;
    std::deque<File> files_;  // a deque: adding a file moves no other
    QHash<QString, int> firstWithOutput_;
    QMultiHash<int, int> waitingFor_;  // earlier file -> later files of the same file
    std::deque<int> again_;  // taken files to launch before new ones (deferred, or repeats)
    RunReport report_;
    int total_ = 0;
    int running_ = 0;
    int ended_ = 0;
    int converted_ = 0;
    Phase phase_ = Phase::NotStarted;
    bool stopping_ = false;
    bool inStartMore_ = false;  // a file ended at once while more are being started
};
