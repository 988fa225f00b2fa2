// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

class BatchRunner;
class QTimer;

// "0:07", "12:05", "1:02:03" for a duration in milliseconds (whole seconds, rounded down).
QString durationText(qint64 ms);

// The time still needed when `ended` of `total` files took `elapsedMs`; nothing before the
// first file has ended.
std::optional<qint64> remainingEstimate(qint64 elapsedMs, int ended, int total);

// The one updating status line: "[3/45] 0:12 elapsed, about 0:30 left: name.pdf", cut to
// `width` characters (the file name is shortened first, from the left).
QString statusLine(int ended, int total, qint64 elapsedMs, const QString& currentName, int width);

// Shows a command-line run on the error output. On a terminal one status line is rewritten
// in place (and refreshed every second); failures are printed above it as they happen.
// Elsewhere (a log file, a pipe) one line is written per ended file.
class ConsoleProgress : public QObject {
    Q_OBJECT
public:
    ConsoleProgress(const BatchRunner& runner, std::FILE* out, bool terminal,
                    QObject* parent = nullptr);

    // Files left out of the runner because their results were up to date; the summary
    // counts them as skipped.
    void setSkippedCount(int count) { skipped_ = count; }
    // The sources handed to the runner, in the order it takes them: the summary names those
    // it never took as not started.
    void setPlannedSources(const QStringList& sources) { planned_ = sources; }

    // The pages of the files handed to the runner (see BatchItem::pages), when every one is
    // known: the status line then counts pages done of these, from the converters' page
    // lines (BatchRunner::pagesDone), and tells the time left at the pages' pace so far.
    // 0, the default, counts files only.
    void setPageTotal(qint64 pages) { pageTotal_ = pages; }

    // Clears the status line; call before printing anything else.
    void clearLine();
    // What the scan left out (already printed as it was met), for the summary.
    void setLeftOut(const QStringList& messages) { leftOut_ = messages; }
    // What was done and what was not, for the end of the run.
    QString summary() const;
    qint64 elapsed() const { return clock_.elapsed(); }

private:
    void onFileStarted(int index);
    void onFileEnded(int index);
    void onPagesDone(int index, int pages);
    qint64 pagesDone() const;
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
    // The sizes of each converted file, taken as it ended.
    struct Sizes {
        QString name;
        qint64 sourceBytes = 0;
        qint64 resultBytes = 0;
    };
    QList<Sizes> converted_;
    bool lineShown_ = false;
};
