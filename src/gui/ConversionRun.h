// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/BatchItem.h"
#include "core/converter/ConverterHelp.h"
#include "gui/shared/DialogReporter.h"
#include "gui/shared/WindowState.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BatchRunner;
class Dialogs;
class FileListModel;
class ProgressBar;
class QWidget;
class ReportingProcedure;
class RunDisplay;
class RunRows;

// What "Start Converting" reads and writes on the window.
struct ConversionRunUi {
    Dialogs& dialogs;
    QWidget* window;
    FileListModel& list;
    ProgressBar& bar;
    QString programFolder;
    std::function<QString()> applicationTitle;
    std::function<bool()> saveToFolder;         // "Save results to this folder:" is chosen
    std::function<bool()> saveBesideSource;     // "Save results in folder of original file"
    std::function<QString()> outputFolder;      // the folder box's text
    std::function<void(WindowState)> setState;  // busy while a file converts
};

// "Start Converting": converts the rows of the list in list order, one file at a time, on
// the same engine as the command line (one BatchRunner for the whole run, which takes its
// files from here: see RunRows for which rows and in what order), with the progress on the
// bar, and ends with "Done." or with what failed. The folder box and the options are read
// afresh for every file. The run goes on from the event loop: start() returns at once and
// the window keeps answering meanwhile.
class ConversionRun : public QObject, private BatchItemSource {
    Q_OBJECT
public:
    explicit ConversionRun(ConversionRunUi ui, QObject* parent = nullptr);
    ~ConversionRun() override;

    // The click: checks the list and the place for the results, then starts the run. Does
    // nothing while a run is in progress.
    void start();

    // Ends a run in progress without its closing message: the converter is stopped with its
    // helpers, and its unfinished output and temporary folder are removed.
    void stop();

    // From the click until the run has ended (or was stopped).
    bool isBusy() const { return proc_ != nullptr; }
    // The command line of the latest file, as the user would type it.
    QString lastCommandLine() const { return commandLine_; }

    // Milliseconds between two waiting polls (100; tests change it). Takes effect at once,
    // also for the file being converted.
    void setPollInterval(int ms);

    // Looks for the converter and, when there is one, starts asking it for its help in the
    // background (at start-up), so that the answer is there before the first file.
    void askConverter();
    // What converters have answered so far; kept while the program runs.
    const ConverterHelp& converterHelp() const { return help_; }

signals:
    // The run has ended (also when it was stopped).
    void finished();

private:
    // The runner's source of files: each one's output and settings, read afresh.
    QStringList sources() const override;
    int count() const override;
    std::optional<BatchItem> next() override;
    BatchItem itemFor(const QString& source);

    void onFileStarted(int index);
    void onFileEnded(int index);
    void removeOrphanRecordsWrittenTo();
    void finishRun();
    void endRunner();
    void message(const QString& text, bool warning);

    ConversionRunUi ui_;
    DialogReporter reporter_;
    std::unique_ptr<ReportingProcedure> proc_;
    std::unique_ptr<RunRows> rows_;
    RunDisplay* display_;
    BatchRunner* runner_ = nullptr;  // a child, deleted later when its run has ended
    ConverterHelp help_;  // whether each converter takes -j: every processor for the one file
    QString commandLine_;
    QList<int> begunAt_;       // by file: its 1-based place among the rows begun
    QSet<QString> wroteInto_;  // the folders where results of this run were placed
};
