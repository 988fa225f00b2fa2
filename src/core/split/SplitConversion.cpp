// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/split/SplitConversion.h"

#include "core/converter/ConverterProcess.h"
#include "core/converter/pdf2djvu/PartOptions.h"
#include "core/results/ScratchFiles.h"
#include "core/split/PageRanges.h"
#include "core/split/PartJoin.h"
#include "platform/TreeRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>

namespace {

// The time each converter is given to end when the conversion stops, from the destructor or at its
// end.
constexpr int kStopGraceMs = 500;
const QString kJoinedName = QStringLiteral("joined.djvu");

// Writes the bytes of `from` into the existing file `to`, from its start.
QString copyInto(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    // Truncate: the output already exists as the caller's new file and is written from its start,
    // whatever it held.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QStringLiteral("the joined document could not be written: %1")
            .arg(in.isOpen() ? out.errorString() : in.errorString());
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1024 * 1024);
        // An empty chunk before the end is a read failure, and a short write fails as well.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            return QStringLiteral("the joined document could not be written: %1")
                .arg(out.errorString());
        }
    }
    return out.flush() ? QString() : out.errorString();
}

}  // namespace

// One range: its pages from first to last, its file name in the scratch folder, its converter and,
// when page lines are asked for, their parser.
struct SplitConversion::Range {
    int first = 0;
    int last = 0;
    QString name;
    ConverterProcess* process = nullptr;
    std::unique_ptr<ConverterPageLines> lines;
};

SplitConversion::SplitConversion(SplitRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {}

SplitConversion::~SplitConversion() {
    stop(kStopGraceMs);
}

int SplitConversion::pagesDone() const {
    // Ranges still present add their live counts. Ranges already stopped are counted in
    // pagesAtEnd_, so the sum does not drop when stop() clears the list.
    int pages = pagesAtEnd_;
    for (const auto& range : ranges_) {
        pages += range->lines ? range->lines->pagesDone() : 0;
    }
    return pages;
}

void SplitConversion::start(const QString& output, Ended ended) {
    output_ = output;
    ended_ = std::move(ended);
    folder_ = std::make_unique<QTemporaryDir>(scratchFolderTemplate());
    folder_->setAutoRemove(false);  // removed relative to its parent (see removeFolder)
    if (!folder_->isValid()) {
        const QString why = folder_->errorString();
        folder_.reset();
        // Reported through the event loop, so `ended` follows only after start returns. The
        // outcome is a fallback to a whole conversion.
        QTimer::singleShot(0, this, [this, why] {
            endWith({SplitOutcome::Kind::Fallback, QStringLiteral("no scratch folder: ") + why});
        });
        return;
    }
    const QList<PageRange> ranges =
        pageRanges(request_.pages, request_.parts, request_.firstPageCost);
    for (int k = 0; k < ranges.size(); ++k) {
        startRange(k, ranges[k].first, ranges[k].last);
    }
    // Checked after every range was started. One that could not start ends the whole run as a
    // fallback, and endWith stops the others.
    for (const auto& range : std::as_const(ranges_)) {
        if (!range->process->wasStarted()) {
            const QString why = rangeFailure(*range);
            QTimer::singleShot(0, this, [this, why] {
                endWith({SplitOutcome::Kind::Fallback, why});
            });
            return;
        }
    }
    // Only a positive limit arms the timer, and it covers both the ranges and the join.
    if (request_.timeLimitMs > 0) {
        timeLimit_ = new QTimer(this);
        timeLimit_->setSingleShot(true);
        connect(timeLimit_, &QTimer::timeout, this, [this] {
            endWith({SplitOutcome::Kind::TimedOut, QString()});
        });
        timeLimit_->start(std::chrono::milliseconds(request_.timeLimitMs));
    }
}

void SplitConversion::startRange(int index, int first, int last) {
    auto range = std::make_shared<Range>();
    range->first = first;
    range->last = last;
    // Names follow the index from 1 (range-1.djvu, range-2.djvu, and so on). join() passes them on
    // in this order, which is page order.
    range->name = QStringLiteral("range-%1.djvu").arg(index + 1);
    range->process = new ConverterProcess(*request_.profile, this);
    const QString path = QDir(folder_->path()).filePath(range->name);
    range->process->setScratchFile(path);
    connect(range->process, &ConverterProcess::finished, this,
            [this, index] { onRangeEnded(index); });
    if (request_.pageLines) {
        range->lines = request_.profile->followPageLines();
        connect(range->process, &ConverterProcess::errorOutputLine, this,
                [this, lines = range->lines.get()](const QString& line) {
                    if (lines->addLine(line)) {
                        emit pagesDoneChanged(pagesDone());
                    }
                });
    }
    ranges_.append(range);
    // The thread value is 1 when the converter takes a thread option, else 0. The first-range flag
    // passed to partConverterOptions is true only for index 0.
    const ConverterCall call{path, request_.source, request_.threadOption ? 1 : 0,
                             partConverterOptions(request_.options, first, last, index == 0),
                             request_.pageLines};
    range->process->start(request_.converter, request_.profile->arguments(call));
}

QString SplitConversion::rangeFailure(const Range& range) const {
    const ConverterProcess& process = *range.process;
    QString what;
    if (!process.wasStarted()) {
        what = QStringLiteral("the converter could not be started: ") + process.startFailureText();
    } else if (process.crashed()) {
        what = QStringLiteral("the converter crashed");
    } else {
        what = QStringLiteral("the converter ended with exit code %1").arg(process.exitCode());
    }
    // A converter that never started has no error line to add.
    const QString said = process.wasStarted() ? process.errorLine() : QString();
    return QStringLiteral("pages %1-%2: %3").arg(range.first).arg(range.last).arg(what) +
           (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
}

void SplitConversion::onRangeEnded(int index) {
    const Range& range = *ranges_[index];
    // One failed range ends everything at once as a fallback, without waiting for the others.
    if (range.process->crashed() || range.process->exitCode() != 0) {
        endWith({SplitOutcome::Kind::Fallback, rangeFailure(range)});
        return;
    }
    for (const auto& other : std::as_const(ranges_)) {
        // The join starts only when the last range has finished.
        if (!other->process->hasFinished()) {
            return;
        }
    }
    join();
}

void SplitConversion::join() {
    QStringList names;
    for (const auto& range : std::as_const(ranges_)) {
        names << range->name;
    }
    // The join works in the scratch folder, so removing that folder later also removes anything
    // the join left.
    join_ = new PartJoin(this);
    join_->start(folder_->path(), names, kJoinedName,
                 [this](const QString& failure) { onJoined(failure); });
}

void SplitConversion::onJoined(const QString& failure) {
    if (!failure.isEmpty()) {
        endWith({SplitOutcome::Kind::Fallback,
                 QStringLiteral("the joined ranges were not proven: ") + failure});
        return;
    }
    // The proven document is copied into the output rather than moved, so the output stays the
    // caller's own file. A copy that fails is a fallback.
    const QString written = copyInto(QDir(folder_->path()).filePath(kJoinedName), output_);
    endWith(written.isEmpty() ? SplitOutcome{SplitOutcome::Kind::Joined, QString()}
                              : SplitOutcome{SplitOutcome::Kind::Fallback, written});
}

void SplitConversion::endWith(const SplitOutcome& outcome) {
    // Taken before stop(), which clears ended_. The report then runs after every converter, the
    // join and the folder are gone.
    const Ended report = std::exchange(ended_, nullptr);
    stop(kStopGraceMs);
    if (report) {
        report(outcome);
    }
}

void SplitConversion::stop(int graceMs) {
    ended_ = nullptr;
    if (timeLimit_) {
        timeLimit_->stop();
    }
    for (const auto& range : std::as_const(ranges_)) {
        // Disconnected first, so a converter stopped here can neither call onRangeEnded nor count
        // pages.
        disconnect(range->process, nullptr, this, nullptr);
        range->process->stop(graceMs);  // nothing when it has ended
        range->process->deleteLater();  // we may be inside its finished()
    }
    // Counted before the list is cleared, because the live counts are held in the ranges.
    pagesAtEnd_ = pagesDone();
    ranges_.clear();
    if (join_) {
        join_->stop();
        join_->deleteLater();  // we may be inside its end
        join_ = nullptr;
    }
    if (folder_) {
        // Removed by name relative to its parent folder: absolutePath() gives the parent and
        // fileName() the folder's own name.
        const QFileInfo folder(folder_->path());
        (void)tree_removal::removeOwnedTree(folder.absolutePath(), folder.fileName());
        folder_.reset();
    }
}
