// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleProgress.h"

#include "cli/RunFigures.h"
#include "cli/TerminalText.h"
#include "core/batch/BatchRunner.h"
#include "platform/AppendFile.h"

#include <QFileInfo>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace {

// Interval of the timer that redraws the status line on a terminal, so the elapsed time keeps
// moving between file events.
constexpr int kRefreshMs = 1000;
// Width used when the terminal's columns cannot be read: off Unix, when the ioctl fails, or when
// it reports zero columns.
constexpr int kDefaultWidth = 80;

QString fileName(const QString& path) {
    // A path ending in a separator has an empty file name; the whole path is shown instead.
    const QString name = QFileInfo(path).fileName();
    return shownName(name.isEmpty() ? path : name);
}

// "name: reason" for a file that was not converted.
QString failureText(const QString& source, const QString& reason) {
    return shownName(source) + QStringLiteral(": ") + withoutControls(reason);
}

// The text recognition of one converted file, added to the summary's figures.
void addRecognition(SummaryFacts& tally, const QString& source, const RecognitionTally& done) {
    // Set for every converted file that carries a recognition tally, even one without failures, so
    // the summary tells that text was recognised.
    tally.textRecognised = true;
    tally.recognisedPages += done.recognisedPages;
    tally.pagesWithText += done.pagesWithText;
    if (!done.hasFailures()) {
        return;
    }
    QStringList pages;
    for (const int page : done.failedPages) {
        pages << QString::number(page);
    }
    // Failures without any failed page read "no page was recognised"; failedPages {3} gives "page
    // 3", and {3, 7} gives "pages 3, 7".
    const QString which = pages.isEmpty() ? QStringLiteral("no page was recognised")
                          : pages.size() == 1
                              ? QStringLiteral("page ") + pages.first()
                              : QStringLiteral("pages ") + pages.join(QStringLiteral(", "));
    tally.pagesLeftWithoutText << shownName(source) + QStringLiteral(": ") + which +
                                      QStringLiteral(" (") + withoutControls(done.reason) + u')';
}

}  // namespace

bool redrawsStatusLine(bool errorOutputIsTerminal, const QByteArray& term) {
    // For example, a terminal with TERM "xterm" gives true; an unset TERM (empty) or "dumb" gives
    // false, as does any output that is not a terminal.
    return errorOutputIsTerminal && !term.isEmpty() && term != "dumb";
}

ConsoleProgress::ConsoleProgress(const BatchRunner& runner, std::FILE* out, bool terminal,
                                 QObject* parent)
    : QObject(parent), runner_(runner), out_(out), terminal_(terminal) {
    // Timed from construction unless countFrom later replaces the clock with the run's own.
    clock_.start();
    connect(&runner, &BatchRunner::fileStarted, this, &ConsoleProgress::onFileStarted);
    connect(&runner, &BatchRunner::fileEnded, this, &ConsoleProgress::onFileEnded);
    connect(&runner, &BatchRunner::pagesDone, this, &ConsoleProgress::onPagesDone);
    connect(&runner, &BatchRunner::pagesRecognised, this, &ConsoleProgress::onPagesRecognised);
    // Only a terminal shows a status line that needs refreshing; elsewhere nothing is written
    // until a file ends.
    if (terminal_) {
        refresh_ = new QTimer(this);
        refresh_->setInterval(kRefreshMs);
        connect(refresh_, &QTimer::timeout, this, &ConsoleProgress::redraw);
        refresh_->start();
    }
}

void ConsoleProgress::write(const QString& text) {
    writeToStream(out_, text.toLocal8Bit());
}

int ConsoleProgress::terminalWidth() const {
#ifdef Q_OS_UNIX
    winsize size{};
    // Asks the size of the terminal behind out_; on a pipe or file the call fails and the default
    // width is used.
    if (::ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
#endif
    return kDefaultWidth;
}

void ConsoleProgress::clearLine() {
    if (lineShown_) {
        // A carriage return goes back to the line's start and ESC[K erases to its end; lineShown_
        // makes a second call write nothing.
        write(QStringLiteral("\r\x1b[K"));
        lineShown_ = false;
    }
}

void ConsoleProgress::redraw() {
    // Once the runner has finished, the timer must not draw over the summary.
    if (!terminal_ || runner_.isFinished()) {
        return;
    }
    // With no file running (current_ is -1), the line names none.
    const QString name = current_ >= 0 ? fileName(runner_.item(current_).source) : QString();
    // One column short of the width, so that the line never wraps.
    const int width = terminalWidth() - 1;
    // A known page total chooses the page line; 0 counts files only.
    const QString line = pageTotal_ > 0 ? pageLine(name, width)
                                        : statusLine(runner_.endedCount(), runner_.total(),
                                                     clock_.elapsed(), name, width);
    // The trailing ESC[K erases what a longer earlier line left past this one's end.
    write(QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
    lineShown_ = true;
}

void ConsoleProgress::onFileStarted(int index) {
    current_ = index;
    redraw();
}

void ConsoleProgress::onPagesDone(int index, int pages) {
    // The converter tells a running count per file, so the new value replaces the old one.
    runningPages_.insert(index, pages);
    redraw();
}

QString ConsoleProgress::pageLine(const QString& name, int width) const {
    const double elapsed = static_cast<double>(clock_.elapsed()) / 1000.0;
    // Without text recognition, all the elapsed time is conversion time.
    if (runner_.settings().ocrLanguages.isEmpty()) {
        return pageProgressLine(runner_.endedCount(), runner_.total(), pagesDone(), pageTotal_,
                                elapsed, name, width);
    }
    // Time spent recognising text is taken out of the conversion's time, so the page pace counts
    // converting only, while recognition gets its own pace.
    const double recognising = recognitionSeconds();
    return pageProgressLine(runner_.endedCount(), runner_.total(),
                            PageWork{pagesDone(), pageTotal_, elapsed - recognising},
                            recognitionWork(), name, width);
}

void ConsoleProgress::onPagesRecognised(int index, int ended, int total) {
    // A file counts as recognising from its first report on; the shared clock starts only when the
    // count rises from 0, so overlapping files are timed once: A from 0 s and B from 2 s, both
    // ending at 5 s, add 5 s, not 8 s.
    if (!recognition_.contains(index) && recognising_++ == 0) {
        recognisingClock_.start();
    }
    recognition_.insert(index, {ended, total});
    redraw();
}

// Counts the file's pages to recognise as all ended, and stops its share of the clock.
void ConsoleProgress::recognitionEnded(int index) {
    const auto it = recognition_.find(index);
    if (it == recognition_.end()) {
        return;
    }
    // An ended file's pages to recognise all count as ended.
    it->first = it->second;
    // The clock's span is added only when the last recognising file ends.
    if (--recognising_ == 0) {
        recognitionMs_ += recognisingClock_.elapsed();
    }
}

double ConsoleProgress::recognitionSeconds() const {
    // The running span is added while any file is still recognising.
    const qint64 ms = recognitionMs_ + (recognising_ > 0 ? recognisingClock_.elapsed() : 0);
    return static_cast<double>(ms) / 1000.0;
}

// Until a file's recognition tells its pages to recognise, all its pages might need it; a
// file that ended without (not converted, or sharing an earlier file's result) has none.
PageWork ConsoleProgress::recognitionWork() const {
    // Starts from every page as work to do, then corrects that for each file the runner has taken.
    PageWork work{0, pageTotal_, recognitionSeconds()};
    for (int i = 0; i < runner_.takenCount(); ++i) {
        const int pages = runner_.item(i).pages.value_or(0);
        const auto it = recognition_.constFind(i);
        if (it != recognition_.cend()) {
            work.done += it->first;
            // A file that told its pages to recognise counts only those: a 10-page file with 3 to
            // recognise lowers the total by 7.
            work.total += it->second - pages;
        } else if (runner_.result(i)) {
            // A file that ended without any recognition report has nothing to recognise, so all
            // its pages leave the total.
            work.total -= pages;
        }
    }
    // Keeps the total at least the number done, so the line never shows more done than to do.
    work.total = std::max(work.total, work.done);
    return work;
}

qint64 ConsoleProgress::pagesDone() const {
    qint64 done = endedPages_;
    // Ended files add their full page count; running files add what they have told so far.
    for (auto it = runningPages_.cbegin(); it != runningPages_.cend(); ++it) {
        // With threads the converter may tell a page ahead of its end: never more than it has.
        done += std::min(it.value(), runner_.item(it.key()).pages.value_or(it.value()));
    }
    // Capped at the total, so the count never passes it.
    return std::min(done, pageTotal_);
}

void ConsoleProgress::onFileEnded(int index) {
    // The running count is removed and the full page count added, so the file's pages are counted
    // once.
    runningPages_.remove(index);
    recognitionEnded(index);
    endedPages_ += runner_.item(index).pages.value_or(0);
    // Dereferenced unchecked: a file that has ended is taken to have a result.
    const ConversionResult& result = *runner_.result(index);
    const QString source = runner_.item(index).source;
    if (result.converted) {
        // Sizes are read from disk as the file ends, for the summary.
        converted_.append(
            {fileName(source), QFileInfo(source).size(), QFileInfo(result.outputPath).size()});
    }
    const QString counter =
        QStringLiteral("[%1/%2] ").arg(runner_.endedCount()).arg(runner_.total());
    // Without a status line each ended file gets one line; quiet keeps only failures, written
    // without the counter.
    if (!terminal_) {
        if (quiet_ && result.converted) {
            return;
        }
        write((quiet_ ? QString() : counter) +
              (result.converted
                   ? shownName(source) + QStringLiteral(" -> ") + shownName(result.outputPath)
                   : QStringLiteral("FAILED ") + failureText(source, result.reason)) +
              u'\n');
        return;
    }
    // On a terminal a converted file shows only in the status line; a failure is printed above it
    // after the line is cleared.
    if (!result.converted) {
        clearLine();
        write(QStringLiteral("FAILED ") + failureText(source, result.reason) + u'\n');
    }
    // Only the file that the line names clears it; another file's end leaves the name in place.
    if (index == current_) {
        current_ = -1;  // name the next file that starts, or none
    }
    redraw();
}

QString ConsoleProgress::summary() const {
    SummaryFacts tally;
    for (int i = 0; i < runner_.takenCount(); ++i) {
        const auto& result = runner_.result(i);
        // No result means the runner took the file but never started it.
        if (!result) {
            tally.notStarted << shownName(runner_.item(i).source);
        } else if (!result->converted) {
            tally.failed << failureText(runner_.item(i).source, result->reason);
            // Files ended by the stop are counted, to decide below whether the stop left work
            // undone.
            tally.stoppedFiles += result->failure == FailureKind::Stopped ? 1 : 0;
        } else if (result->recognition) {
            addRecognition(tally, runner_.item(i).source, *result->recognition);
        }
    }
    // Planned sources beyond those the runner took were never started; this relies on planned_
    // being in the runner's take order.
    tally.notStarted += planned_.mid(runner_.takenCount());
    // The file count includes those skipped as up to date.
    tally.files = runner_.total() + skipped_;
    tally.converted = runner_.convertedCount();
    tally.skipped = skipped_;
    tally.leftOut = leftOut_;
    // A stop counts only when it ended a file or kept one from starting; a stop after the last
    // file ended is not reported.
    tally.stopped = runner_.wasStopped() && (tally.stoppedFiles > 0 || !tally.notStarted.isEmpty());
    tally.elapsedMs = clock_.elapsed();
    tally.convertedSizes = converted_;
    return runSummary(tally);
}
