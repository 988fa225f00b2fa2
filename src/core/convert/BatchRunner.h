#pragma once

#include "core/convert/ConverterThreads.h"
#include "core/convert/FileConversion.h"
#include "core/convert/RunReport.h"
#include "core/paths/OutputClaims.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <list>
#include <memory>
#include <optional>

class ConverterProcess;

// Converts a list of files with up to `jobs` converters running at once, without threads:
// each ended converter makes room for the next file. With one job the files run in list
// order, as in the window. With more, the largest files start first, so that no long
// conversion is left running alone at the end while the other converters idle. Output
// names ("a.djvu", then "a (2).djvu") are claimed in list order before the first start, so
// they never depend on the number of jobs.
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

    // Starts the run; returns at once. finished() follows from the event loop, also when no
    // file could be started. A runner runs once.
    void start(const QList<Item>& items);

    // Stops the run: no further file is started, and every running converter is ended with
    // its helpers and its unfinished output removed. Earlier results stay. finished() follows.
    void stop(int graceMs = 2000);

    int jobs() const { return jobs_; }
    int total() const { return static_cast<int>(items_.size()); }
    int startedCount() const { return next_; }
    // The position in the list of the file that starts n-th.
    int startOrder(int n) const { return order_[n]; }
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
    struct Slot {
        int index;
        std::unique_ptr<FileConversion> file;
        ConverterProcess* process;
    };

    void claimOutputs();
    void planOrder();
    void startMore();
    void onConverterEnded(ConverterProcess* process);
    void record(int index, const ConversionResult& result);
    void finishIfDone();

    QString converter_;
    int jobs_;
    QVector<Item> items_;
    QVector<QString> outputs_;  // the claimed output of each file
    QVector<int> order_;        // list positions in the order they start
    QVector<std::optional<ConversionResult>> results_;
    std::list<Slot> slots_;
    OutputClaims ownClaims_;
    OutputClaims* claims_ = &ownClaims_;
    ThreadPlan threadPlan_;
    RunReport report_;
    int next_ = 0;
    int ended_ = 0;
    int converted_ = 0;
    bool started_ = false;
    bool stopping_ = false;
    bool starting_ = false;
    bool finishedSent_ = false;
};
