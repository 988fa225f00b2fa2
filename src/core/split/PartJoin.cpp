// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/split/PartJoin.h"

#include "core/ocr/RecognitionChild.h"
#include "core/split/JoinTools.h"
#include "platform/TreeRemoval.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// The most output kept from one child. Output that reaches this size counts as cut off, and
// stepFault fails the step rather than reading a partial listing.
constexpr int kMaxOutputBytes = 64 * 1024 * 1024;
// Helper names made in the folder: the bundle of ranges 2 onward, made only with three or more
// ranges, and the djvused script of page titles, made only when some title is to be set.
const QString kRestName = QStringLiteral("join-rest.djvu");
const QString kScriptName = QStringLiteral("join-titles.djvused");

// Writes all of `bytes`; a short write is followed by another, which tells the system's reason
// (a full disk takes part of a write without a word).
bool writeAll(QFile& out, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = out.write(bytes.constData() + done, bytes.size() - done);
        // Zero as well as -1 ends the loop, since a write that takes nothing would otherwise
        // repeat forever.
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Creates `to` (it must not exist) with the bytes of `from`; *made tells whether `to` was
// created, also when it could not be written whole (a full disk), so that it is removed.
// Unbuffered, so that a write the file system refuses says why at once.
QString copyNew(const QString& from, const QString& to, bool* made) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        return QStringLiteral("%1 could not be read: %2").arg(from, in.errorString());
    }
    *made = out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    // NewOnly makes an existing entry of that name fail the open, so it is neither written through
    // nor listed for removal; *made stays false then.
    if (!*made) {
        return QStringLiteral("%1 could not be made: %2").arg(to, out.errorString());
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1024 * 1024);
        // An empty chunk before the end is a read failure of `from`. A partly written `to` keeps
        // *made true, so the caller records it for removal.
        if (chunk.isEmpty() || !writeAll(out, chunk)) {
            return QStringLiteral("%1 could not be written: %2").arg(to, out.errorString());
        }
    }
    return QString();
}

// The same with `bytes`.
QString writeNew(const QString& to, const QByteArray& bytes, bool* made) {
    QFile out(to);
    *made = out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    // With empty `bytes` this only creates the file, as prepareFiles does for the bundle that the
    // bundler then writes into.
    if (!*made || !writeAll(out, bytes)) {
        return QStringLiteral("%1 could not be written: %2").arg(to, out.errorString());
    }
    return QString();
}

}  // namespace

PartJoin::PartJoin(QObject* parent) : QObject(parent) {}

PartJoin::~PartJoin() {
    // Stops like stop(): the running child ends and every file written is removed, the joined one
    // too, unless a proven finish has already handed it over.
    stop();
}

void PartJoin::start(const QString& folder, const QStringList& ranges, const QString& joinedName,
                     Ended ended) {
    folder_ = folder;
    ranges_ = ranges;
    joinedName_ = joinedName;
    ended_ = std::move(ended);
    // Facts, written names and steps from an earlier run are dropped, so each run is planned
    // afresh.
    rangeFacts_ = RangeFacts{};
    joinedFacts_ = JoinedFacts{};
    written_.clear();
    steps_.clear();
    if (ranges.size() < 2) {
        // A lone act step, so that this failure is still reported through runNext after start
        // returns.
        steps_.append(Step{{}, {}, {}, [] { return QStringLiteral("fewer than two ranges"); }});
    } else {
        planReading();
        planJoining();
        planProof();
    }
    // Posted rather than run here, so that `ended` never runs before start returns.
    QTimer::singleShot(0, this, &PartJoin::runNext);
}

void PartJoin::stop() {
    steps_.clear();
    // Cleared before the child is stopped, so nothing it triggers can run more steps or report.
    ended_ = nullptr;
    if (child_) {
        child_->stop();
        child_->deleteLater();
        child_ = nullptr;
    }
    removeFiles(true);
}

PartJoin::Step PartJoin::readStep(const QString& document, const QString& command,
                                  QString* into) const {
    // A read step runs the editor with the given command and stores its whole output in *into, so
    // `into` must outlive the step.
    return Step{editorProgram(),
                [document, command] { return readArguments(document, command); },
                [into](const QString& output) {
                    *into = output;
                    return QString();
                },
                {}};
}

void PartJoin::planReading() {
    // Sized before readStep takes a pointer to each element, and not resized while those steps
    // wait.
    rangeFacts_.directories = QStringList(ranges_.size());
    for (int k = 0; k < ranges_.size(); ++k) {
        steps_.append(
            readStep(path(ranges_[k]), QStringLiteral("ls"), &rangeFacts_.directories[k]));
    }
    steps_.append(
        readStep(path(ranges_[0]), QStringLiteral("print-outline"), &rangeFacts_.outline));
    steps_.append(readStep(path(ranges_[0]), QStringLiteral("print-meta"), &rangeFacts_.metadata));
}

void PartJoin::planJoining() {
    // With two ranges the second is appended as it is. With three or more, ranges 2 to n are first
    // bundled into kRestName: for ranges a, b and c, rest is b and c, bundled into join-rest.djvu,
    // which is then appended to the copy of a.
    const bool bundled = ranges_.size() > 2;
    QStringList rest;
    for (int k = 1; k < ranges_.size(); ++k) {
        rest << path(ranges_[k]);
    }
    const QString joined = path(joinedName_);
    const QString appended = bundled ? path(kRestName) : rest.first();
    // prepareFiles must run before both tool steps, because it creates the joined copy and the
    // empty bundle that the tools write into.
    steps_.append(Step{{}, {}, {}, [this] { return prepareFiles(); }});
    steps_.append(Step{bundlerProgram(),
                       [this, bundled, rest] {
                           // An empty list makes runNext skip this step, as happens with two
                           // ranges.
                           return bundled ? bundleArguments(path(kRestName), rest) : QStringList();
                       },
                       {},
                       {}});
    steps_.append(Step{bundlerProgram(),
                       [joined, appended] { return appendArguments(joined, appended); },
                       {},
                       {}});
    steps_.append(Step{editorProgram(),
                       [this, joined] {
                           // Decided when the step comes up, not when it is planned. written_
                           // holds the script name only after prepareFiles wrote one; otherwise
                           // the edit is skipped.
                           return written_.contains(kScriptName)
                                      ? editArguments(joined, path(kScriptName))
                                      : QStringList();
                       },
                       {},
                       {}});
}

void PartJoin::planProof() {
    const QString joined = path(joinedName_);
    steps_.append(readStep(joined, QStringLiteral("ls"), &joinedFacts_.directory));
    steps_.append(readStep(joined, QStringLiteral("print-outline"), &joinedFacts_.outline));
    steps_.append(readStep(joined, QStringLiteral("print-meta"), &joinedFacts_.metadata));
    steps_.append(readStep(joined, QStringLiteral("output-ant"), &joinedFacts_.annotations));
    // The structure dump uses another program, so only the storing of output is taken from
    // readStep and its program and arguments are replaced.
    Step structure = readStep(joined, QString(), &joinedFacts_.structure);
    structure.program = structureProgram();
    structure.arguments = [joined] { return structureArguments(joined); };
    steps_.append(structure);
    // Runs last, once every fact is read. joinFault compares the ranges' facts with the joined
    // ones, and a non-empty answer fails the join.
    steps_.append(Step{{}, {}, {}, [this] { return joinFault(rangeFacts_, joinedFacts_); }});
}

QString PartJoin::prepareFiles() {
    // Each name is taken exclusively before a tool writes it, so that whatever else is
    // found under it is never written through nor removed.
    bool made = false;
    QString failure = copyNew(path(ranges_[0]), path(joinedName_), &made);
    // Recorded even when the copy failed partway, so that finish removes it.
    if (made) {
        written_ << joinedName_;
    }
    if (failure.isEmpty() && ranges_.size() > 2) {
        failure = writeNew(path(kRestName), {}, &made);
        if (made) {
            written_ << kRestName;
        }
    }
    // The title script is written only once the copies succeeded. It needs the range directories
    // read by the earlier steps.
    return failure.isEmpty() ? writeTitleScript() : failure;
}

QString PartJoin::writeTitleScript() {
    QList<DirectoryEntry> first;
    if (!readDirectory(rangeFacts_.directories[0], &first)) {
        return QStringLiteral("the directory of range 1 could not be read");
    }
    // Starts at the page number that follows range 1: with 5 pages in range 1, the first page of
    // range 2 is 6.
    int number = 1;
    for (const DirectoryEntry& entry : first) {
        number += entry.kind == DirectoryEntry::Kind::Page ? 1 : 0;
    }
    QByteArray script;
    for (int k = 1; k < ranges_.size(); ++k) {
        QList<DirectoryEntry> entries, pages;
        if (!readDirectory(rangeFacts_.directories[k], &entries)) {
            return QStringLiteral("the directory of range %1 could not be read").arg(k + 1);
        }
        for (const DirectoryEntry& entry : entries) {
            if (entry.kind == DirectoryEntry::Kind::Page) {
                pages << entry;
            }
        }
        // Continuing the example, a range 2 of 4 pages is given the numbers 6 to 9, and range 3
        // starts at 10.
        script += pageTitleScript(pages, number);
        number += pages.size();
    }
    // No lines means there are no titles to set, so no script is made and the edit step is
    // skipped.
    if (script.isEmpty()) {
        return QString();
    }
    bool made = false;
    const QString failure = writeNew(path(kScriptName), script, &made);
    if (made) {
        written_ << kScriptName;
    }
    return failure;
}

void PartJoin::runNext() {
    while (!steps_.isEmpty()) {
        // Taken off the list before it runs, so a failure or a stop finds no step left to repeat.
        const Step step = steps_.takeFirst();
        // Act steps run at once in this loop. A program step leaves the loop, and the child's end
        // calls runNext again.
        if (step.act) {
            if (const QString failure = step.act(); !failure.isEmpty()) {
                finish(failure);
                return;
            }
            continue;
        }
        // Arguments are built when the step comes up, and again in runProgram, so they reflect
        // files made by earlier steps.
        if (!step.arguments().isEmpty()) {
            runProgram(step);
            return;
        }
    }
    finish(QString());
}

void PartJoin::runProgram(const Step& step) {
    child_ = new RecognitionChild(this);
    // Output and error output together: what a read step reads, and DjVuLibre's message.
    child_->keepOutput(kMaxOutputBytes);
    // Kept in the lambda because child_ is reset before the output is read there.
    RecognitionChild* child = child_;
    child_->start(step.program, step.arguments(), stepLimitSeconds_,
                  [this, child, step](const QString& failure) {
                      child->deleteLater();  // we are inside its end
                      child_ = nullptr;
                      // deleteLater defers the deletion, so the output can still be read in this
                      // call.
                      const QString fault = stepFault(step, failure, child->output());
                      if (!fault.isEmpty()) {
                          finish(fault);
                      } else {
                          runNext();
                      }
                  });
}

QString PartJoin::stepFault(const Step& step, const QString& failure, const QByteArray& output) {
    if (!failure.isEmpty()) {
        // A failing tool's own message is appended to the reason when its output yields one.
        const QString message = toolMessage(QString::fromUtf8(output));
        return message.isEmpty() ? failure : failure + QStringLiteral(": ") + message;
    }
    if (output.size() >= kMaxOutputBytes) {
        return QStringLiteral("%1 printed too much to be read").arg(step.program);
    }
    // Only read steps have `read`; a tool that succeeded without one gives no fault.
    return step.read ? step.read(QString::fromUtf8(output)) : QString();
}

void PartJoin::finish(const QString& failure) {
    steps_.clear();
    // On success the joined document stays and only the helper files go; on failure it is removed
    // as well.
    removeFiles(!failure.isEmpty());
    // Taken out before the call, so `ended` runs at most once and a stop() from inside it reports
    // nothing.
    if (const Ended report = std::exchange(ended_, nullptr)) {
        report(failure);
    }
}

void PartJoin::removeFiles(bool joinedToo) {
    for (const QString& name : std::as_const(written_)) {
        if (name != joinedName_ || joinedToo) {
            (void)tree_removal::removeOwnedFile(folder_, name);
        }
    }
    written_.clear();  // a proven joined document is the caller's from now on
}

QString PartJoin::path(const QString& name) const {
    return QDir(folder_).filePath(name);
}
