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

constexpr int kRefreshMs = 1000;
constexpr int kDefaultWidth = 80;
// Not-started files named one by one in the summary of a stopped run.
constexpr int kListedNotStarted = 10;

QString fileName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return shownName(name.isEmpty() ? path : name);
}

// "name: reason" for a file that was not converted.
QString failureText(const QString& source, const QString& reason) {
    return shownName(source) + QStringLiteral(": ") + withoutControls(reason);
}

QString filesText(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

}  // namespace

QString durationText(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    const QString tail = QStringLiteral("%1").arg(s, 2, 10, QChar(u'0'));
    if (h > 0) {
        return QStringLiteral("%1:%2:").arg(h).arg(m, 2, 10, QChar(u'0')) + tail;
    }
    return QStringLiteral("%1:").arg(m) + tail;
}

std::optional<qint64> remainingEstimate(qint64 elapsedMs, int ended, int total) {
    if (ended <= 0 || total <= 0) {
        return std::nullopt;
    }
    return static_cast<qint64>(static_cast<double>(elapsedMs) / ended * (total - ended));
}

QString statusLine(int ended, int total, qint64 elapsedMs, const QString& currentName, int width) {
    QString line =
        QStringLiteral("[%1/%2] %3 elapsed").arg(ended).arg(total).arg(durationText(elapsedMs));
    if (const auto left = remainingEstimate(elapsedMs, ended, total)) {
        line += QStringLiteral(", about %1 left").arg(durationText(*left));
    }
    if (!currentName.isEmpty()) {
        line += QStringLiteral(": ");
        const int room = width - static_cast<int>(line.size());
        if (room >= currentName.size()) {
            line += currentName;
        } else if (room > 3) {
            line += QStringLiteral("...") + currentName.right(room - 3);
        }
    }
    return line.left(std::max(0, width));
}

ConsoleProgress::ConsoleProgress(const BatchRunner& runner, std::FILE* out, bool terminal,
                                 QObject* parent)
    : QObject(parent), runner_(runner), out_(out), terminal_(terminal) {
    clock_.start();
    connect(&runner, &BatchRunner::fileStarted, this, &ConsoleProgress::onFileStarted);
    connect(&runner, &BatchRunner::fileEnded, this, &ConsoleProgress::onFileEnded);
    connect(&runner, &BatchRunner::pagesDone, this, &ConsoleProgress::onPagesDone);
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
    if (::ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
#endif
    return kDefaultWidth;
}

void ConsoleProgress::clearLine() {
    if (lineShown_) {
        write(QStringLiteral("\r\x1b[K"));
        lineShown_ = false;
    }
}

void ConsoleProgress::redraw() {
    if (!terminal_ || runner_.isFinished()) {
        return;
    }
    const QString name = current_ >= 0 ? fileName(runner_.item(current_).source) : QString();
    // One column short of the width, so that the line never wraps.
    const int width = terminalWidth() - 1;
    const QString line =
        pageTotal_ > 0
            ? pageProgressLine(runner_.endedCount(), runner_.total(), pagesDone(), pageTotal_,
                               static_cast<double>(clock_.elapsed()) / 1000.0, name, width)
            : statusLine(runner_.endedCount(), runner_.total(), clock_.elapsed(), name, width);
    write(QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
    lineShown_ = true;
}

void ConsoleProgress::onFileStarted(int index) {
    current_ = index;
    redraw();
}

void ConsoleProgress::onPagesDone(int index, int pages) {
    runningPages_.insert(index, pages);
    redraw();
}

qint64 ConsoleProgress::pagesDone() const {
    qint64 done = endedPages_;
    for (auto it = runningPages_.cbegin(); it != runningPages_.cend(); ++it) {
        // With threads the converter may tell a page ahead of its end: never more than it has.
        done += std::min(it.value(), runner_.item(it.key()).pages.value_or(it.value()));
    }
    return std::min(done, pageTotal_);
}

void ConsoleProgress::onFileEnded(int index) {
    runningPages_.remove(index);
    endedPages_ += runner_.item(index).pages.value_or(0);
    const ConversionResult& result = *runner_.result(index);
    const QString source = runner_.item(index).source;
    if (result.converted) {
        converted_.append(
            {fileName(source), QFileInfo(source).size(), QFileInfo(result.outputPath).size()});
    }
    const QString counter =
        QStringLiteral("[%1/%2] ").arg(runner_.endedCount()).arg(runner_.total());
    if (!terminal_) {
        write(counter +
              (result.converted
                   ? shownName(source) + QStringLiteral(" -> ") + shownName(result.outputPath)
                   : QStringLiteral("FAILED ") + failureText(source, result.reason)) +
              u'\n');
        return;
    }
    if (!result.converted) {
        clearLine();
        write(QStringLiteral("FAILED ") + failureText(source, result.reason) + u'\n');
    }
    if (index == current_) {
        current_ = -1;  // name the next file that starts, or none
    }
    redraw();
}

QString ConsoleProgress::summary() const {
    const int total = runner_.total();
    const int converted = runner_.convertedCount();
    QStringList failed;
    QStringList notStarted;
    int stoppedFiles = 0;
    for (int i = 0; i < runner_.takenCount(); ++i) {
        const auto& result = runner_.result(i);
        if (!result) {
            notStarted << shownName(runner_.item(i).source);
        } else if (!result->converted) {
            failed << QStringLiteral("  ") + failureText(runner_.item(i).source, result->reason);
            stoppedFiles += result->failure == FailureKind::Stopped ? 1 : 0;
        }
    }
    notStarted += planned_.mid(runner_.takenCount());
    const QString time = durationText(clock_.elapsed());
    qint64 sourceBytes = 0;
    qint64 resultBytes = 0;
    for (const Sizes& sizes : converted_) {
        sourceBytes += sizes.sourceBytes;
        resultBytes += sizes.resultBytes;
    }
    const int files = total + skipped_;
    QString text;
    if (runner_.wasStopped() && (stoppedFiles > 0 || !notStarted.isEmpty())) {
        QStringList parts = {
            QStringLiteral("%1 of %2 converted").arg(converted).arg(filesText(files))};
        if (skipped_ > 0) {
            parts << QStringLiteral("%1 skipped").arg(skipped_);
        }
        parts << QStringLiteral("%1 stopped while converting").arg(stoppedFiles);
        if (failed.size() > stoppedFiles) {
            parts << QStringLiteral("%1 failed").arg(failed.size() - stoppedFiles);
        }
        parts << QStringLiteral("%1 not started").arg(notStarted.size());
        text = QStringLiteral("Stopped after %1: ").arg(time) + parts.join(QStringLiteral(", ")) +
               QStringLiteral(".\n");
    } else if (skipped_ == 0 && failed.isEmpty() && leftOut_.isEmpty()) {
        text =
            convertedSummary(converted, files, clock_.elapsed(), sourceBytes, resultBytes) + u'\n';
    } else {
        text = QStringLiteral("Converted %1 of %2 in %3 (skipped %4, failed %5)")
                   .arg(QString::number(converted), filesText(files), time,
                        QString::number(skipped_), QString::number(failed.size()));
        if (!leftOut_.isEmpty()) {
            text += QStringLiteral("; %1 left out by the scan").arg(leftOut_.size());
        }
        text += QStringLiteral(".\n");
        if (!converted_.isEmpty()) {
            text += QStringLiteral("The converted files: ") +
                    sizeChangeText(sourceBytes, resultBytes) + QStringLiteral(".\n");
        }
    }
    for (const Sizes& sizes : converted_) {
        if (const QString line =
                largerThanSourceLine(sizes.name, sizes.sourceBytes, sizes.resultBytes);
            !line.isEmpty()) {
            text += line + u'\n';
        }
    }
    if (!failed.isEmpty()) {
        text += QStringLiteral("Not converted:\n") + failed.join(u'\n') + u'\n';
    }
    if (!leftOut_.isEmpty()) {
        text += QStringLiteral("Left out by the scan:\n  ") +
                leftOut_.join(QStringLiteral("\n  ")) + u'\n';
    }
    if (!notStarted.isEmpty()) {
        text += QStringLiteral("Not started:\n");
        for (int i = 0; i < std::min<int>(notStarted.size(), kListedNotStarted); ++i) {
            text += QStringLiteral("  ") + notStarted[i] + u'\n';
        }
        if (notStarted.size() > kListedNotStarted) {
            text +=
                QStringLiteral("  ... and %1 more\n").arg(notStarted.size() - kListedNotStarted);
        }
    }
    return text;
}
