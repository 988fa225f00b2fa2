// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/ConverterThreads.h"
#include "core/convert/FileConversion.h"
#include "core/convert/ResultIdentity.h"
#include "core/convert/RunReport.h"
#include "core/paths/OutputClaims.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <list>
#include <memory>
#include <optional>
#include <vector>

class ConverterProcess;

// Converts a list of files with up to `jobs` converters running at once, without threads:
// each ended converter makes room for the next file. With one job the files run in list
// order, as in the window. With more, the largest files start first, so that no long
// conversion is left running alone at the end while the other converters idle. Output
// names ("a.djvu", then "a (2).djvu") are claimed in list order before the first start, so
// they never depend on the number of jobs; every source of the run is reserved before, so
// that no result replaces a file the run converts.
//
// A row that names the same file as an earlier row (after resolving links) shares its
// output: it waits for the earlier row and counts as converted when that one is. A
// converter that cannot start because the system is short of file descriptors, processes
// or memory is tried again when a running one has ended.
//
//     BatchRunner runner(findConverter(folder), 4);
//     connect(&runner, &BatchRunner::finished, &app, &QCoreApplication::quit);
//     runner.start(items);
//     app.exec();
class BatchRunner : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString source;
        QString outputPath;  // the output wanted; a later file with the same one gets "(2)"
        // What the result is made from, recorded with it; none in the window's runs.
        std::optional<SourceIdentity> identity;
        QString note;  // why an existing result is converted again, for the report
    };

    // converter: the program to run, empty when none was found (every file then fails).
    BatchRunner(QString converter, int jobs, QObject* parent = nullptr);
    ~BatchRunner() override;

    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // Output names taken by an earlier part of the same run (the window converts one row at
    // a time, each with a runner of its own); set before start(). By default the runner
    // keeps its own.
    void setSharedClaims(OutputClaims* claims) { claims_ = claims ? claims : &ownClaims_; }

    // What the run knows about converter threads; set before start(). By default the
    // converter gets no thread option. Each converter's count is fixed when it starts (see
    // threadsForConverter).
    void setThreadPlan(const ThreadPlan& plan) { threadPlan_ = plan; }
    const ThreadPlan& threadPlan() const { return threadPlan_; }

    // The user's converter options, passed to every file's converter before "-o"; checked
    // beforehand (see ConverterOptions.h). None by default. Set before start().
    void setConverterOptions(const QStringList& options) { converterOptions_ = options; }

    // Stops a converter that runs longer than this many seconds; its file fails with
    // "stopped after N s". 0 (the default) sets no limit. Set before start().
    void setTimeLimit(int seconds) { timeLimit_ = seconds; }

    // Starts the run; returns at once. finished() follows from the event loop, also when no
    // file could be started. A runner runs once.
    void start(const QList<Item>& items);

    // Stops the run: no further file is started, and every running converter is ended with
    // its helpers and its unfinished output removed. Earlier results stay. finished() follows.
    void stop(int graceMs = 2000);

    int jobs() const { return jobs_; }
    int total() const { return static_cast<int>(items_.size()); }
    int endedCount() const { return ended_; }
    int runningCount() const { return static_cast<int>(slots_.size()); }
    int convertedCount() const { return converted_; }
    bool wasStopped() const { return stopping_; }
    bool isFinished() const { return finishedSent_; }

    const Item& item(int index) const { return items_[index]; }
    // The result of a file that has ended; nothing for one that is running or never started.
    const std::optional<ConversionResult>& result(int index) const { return results_[index]; }
    // The ended files, in the order they ended.
    const RunReport& report() const { return report_; }

signals:
    void fileStarted(int index);
    void fileEnded(int index);
    void finished();

private:
    // A running file. The slot alone owns its conversion and its converter (no Qt parent).
    struct Slot {
        int index;
        std::unique_ptr<FileConversion> file;
        std::unique_ptr<ConverterProcess> process;
    };

    enum class Launch { Started, Ended, Deferred };

    void claimOutputs();
    void planOrder();
    void startMore();
    int takeNext();
    Launch launch(int index);
    bool endAsRepeat(int index);
    void onConverterEnded(ConverterProcess* process);
    void onTimeLimit(ConverterProcess* process);
    void record(int index, const ConversionResult& result);
    void settleRepeatsOf(int index);
    void finishIfDone();
    // Keeps an ended converter until its finished() has surely returned: deleted when a
    // later converter ends outside any other converter's end, or with the runner.
    void retire(std::unique_ptr<ConverterProcess> process);

    QString converter_;
    int jobs_;
    int timeLimit_ = 0;
    QVector<Item> items_;
    QVector<QString> outputs_;  // the claimed output of each file
    QVector<bool> existed_;     // whether that output existed when it was claimed
    QVector<int> sharesWith_;   // the earlier row of the same file, or -1
    QVector<bool> announced_;   // fileStarted() has been emitted
    QVector<int> order_;        // list positions in the order they start
    QList<int> retry_;          // files that could not start for lack of resources
    QList<int> waiting_;        // rows waiting for the earlier row of the same file
    QList<int> ready_;          // such rows whose earlier row failed: converted themselves
    QVector<std::optional<ConversionResult>> results_;
    std::list<Slot> slots_;
    std::vector<std::unique_ptr<ConverterProcess>> retired_;
    int endsInProgress_ = 0;  // onConverterEnded calls on the stack (a stop may nest them)
    OutputClaims ownClaims_;
    OutputClaims* claims_ = &ownClaims_;
    ThreadPlan threadPlan_;
    QStringList converterOptions_;
    RunReport report_;
    int next_ = 0;
    int ended_ = 0;
    int converted_ = 0;
    bool started_ = false;
    bool stopping_ = false;
    bool starting_ = false;
    bool finishedSent_ = false;
};
