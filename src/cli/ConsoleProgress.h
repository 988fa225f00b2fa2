// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RunFigures.h"
#include "cli/RunSummary.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>

class BatchRunner;
class QTimer;

// True when the progress is one status line rewritten in place: the error output is a
// terminal that takes control codes (TERM set, and not "dumb"). Elsewhere one line is
// written for each file that ends, and no control code at all.
bool redrawsStatusLine(bool errorOutputIsTerminal, const QByteArray& term);

// Shows a command-line run on the error output. On a terminal one status line is rewritten
// in place (and refreshed every second); failures are printed above it as they happen.
// Elsewhere (a log file, a pipe, a terminal without control codes) one line is written per
// ended file; quiet, only for a file that failed.
class ConsoleProgress : public QObject {
    Q_OBJECT
public:
    ConsoleProgress(const BatchRunner& runner, std::FILE* out, bool terminal,
                    QObject* parent = nullptr);

    // Only failures as they happen, and the summary; for a run without a status line.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // Files left out of the runner because their results were up to date; the summary
    // counts them as skipped as up to date.
    void setSkippedCount(int count) { skipped_ = count; }
    // The sources handed to the runner, in the order it takes them: the summary names those
    // it never took as not started.
    void setPlannedSources(const QStringList& sources) { planned_ = sources; }

    // The pages of the files handed to the runner (see BatchItem::pages), when every one is
    // known: the status line then counts pages done of these, from the converters' page
    // lines (BatchRunner::pagesDone), and tells the time left at the pages' pace so far.
    // 0, the default, counts files only. With text recognition, the line also counts the
    // pages recognised of those to recognise: the pages without text of the files whose
    // results have been read, and all the pages of the files still to be read.
    void setPageTotal(qint64 pages) { pageTotal_ = pages; }

    // Clears the status line; call before printing anything else.
    void clearLine();
    // What the scan left out (already printed as it was met), for the summary.
    void setLeftOut(const QStringList& messages) { leftOut_ = messages; }
    // What was done and what was not, for the end of the run.
    QString summary() const;
    qint64 elapsed() const { return clock_.elapsed(); }
    // Times the run from `clock`'s start (the run's own, before its files were counted)
    // rather than from this object's making.
    void countFrom(const QElapsedTimer& clock) { clock_ = clock; }

private:
    void onFileStarted(int index);
    void onFileEnded(int index);
    void onPagesDone(int index, int pages);
    void onPagesRecognised(int index, int ended, int total);
    void recognitionEnded(int index);
    qint64 pagesDone() const;
    PageWork recognitionWork() const;
    double recognitionSeconds() const;
    QString pageLine(const QString& name, int width) const;
    void redraw();
    void write(const QString& text);
    int terminalWidth() const;

    const BatchRunner& runner_;
    QStringList planned_;
    std::FILE* out_;
    bool terminal_;
    QElapsedTimer clock_;
    QTimer* refresh_ = nullptr;
    QStringList leftOut_;
    int current_ = -1;  // the file named in the status line
    int skipped_ = 0;
    qint64 pageTotal_ = 0;
    qint64 endedPages_ = 0;         // the pages of the files that have ended
    QHash<int, int> runningPages_;  // pages done so far by each running file
    // Pages ended and pages to recognise of each file that has told them; an ended file's
    // count as all ended.
    QHash<int, std::pair<int, int>> recognition_;
    int recognising_ = 0;                   // the files whose text is being recognised
    QElapsedTimer recognisingClock_;        // since recognising_ last rose from 0
    qint64 recognitionMs_ = 0;              // earlier time with a file's text being recognised
    QList<SummaryFacts::Sizes> converted_;  // the sizes of each converted file, as it ended
    bool lineShown_ = false;
    bool quiet_ = false;
};
