// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/PageCounter.h"

#include "core/documents/PageCountService.h"
#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>

PageCounter::PageCounter(QObject* parent)
    : QObject(parent), program_(QCoreApplication::applicationFilePath()) {
    timeLimit_.setSingleShot(true);
    timeLimit_.setInterval(kCountTimeLimitMs);
    // A count that runs out of time ends with its child; the next file gets a fresh one.
    connect(&timeLimit_, &QTimer::timeout, this, [this] {
        endChild();
        finishCurrent(std::nullopt);
    });
}

PageCounter::~PageCounter() {
    waiting_.clear();
    endChild();
}

PageCounter::Stamp PageCounter::stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    return {info.size(), info.lastModified()};
}

void PageCounter::countAhead(const QStringList& sources) {
    for (const QString& source : sources) {
        if (!entries_.contains(source)) {
            entries_.insert(source, Entry{});
            waiting_.append(source);
        }
    }
    countNext();
}

// Hands the next file to the child. A file that is no regular file now is unknown at once.
// The signal for each file is queued, so that countAhead() never calls back its caller.
void PageCounter::countNext() {
    while (current_.isEmpty() && !waiting_.isEmpty()) {
        const QString source = waiting_.takeFirst();
        // The stamp is taken before the count: a file changed during the count gets a
        // stamp that differs from what a later look sees, so its count is never trusted.
        currentStamp_ = stampOf(source);
        current_ = source;
        if (currentStamp_.size < 0 || !startChild()) {
            finishCurrent(std::nullopt);
            continue;
        }
        answer_.clear();
        child_->write(QFile::encodeName(source) + '\0');
        timeLimit_.start();
    }
}

bool PageCounter::startChild() {
    if (child_ && child_->state() != QProcess::NotRunning) {
        return true;
    }
    child_ = std::make_unique<QProcess>();
    prepareConverterProcess(*child_);
    child_->setStandardErrorFile(QProcess::nullDevice());
    connect(child_.get(), &QProcess::readyReadStandardOutput, this, &PageCounter::takeAnswer);
    // A child that ends during a count (out of memory, a crash) leaves that file unknown.
    connect(child_.get(), &QProcess::finished, this, [this] {
        if (!current_.isEmpty()) {
            timeLimit_.stop();
            finishCurrent(std::nullopt);
        }
    });
    child_->start(program_, {QString::fromLatin1(kCountPagesArgument)});
    if (!child_->waitForStarted(-1)) {
        child_.reset();  // out of processes or descriptors: the pages stay unknown
        return false;
    }
    return true;
}

void PageCounter::endChild() {
    if (!child_) {
        return;
    }
    timeLimit_.stop();
    child_->disconnect(this);
    killProcessGroup(child_->processId());
    child_->kill();               // where there are no process groups (Windows), the child itself
    child_->waitForFinished(-1);  // ended by SIGKILL: only its end is collected
    child_.reset();
}

void PageCounter::takeAnswer() {
    answer_ += child_->readAllStandardOutput();
    const qsizetype end = answer_.indexOf('\n');
    if (end < 0 || current_.isEmpty()) {
        return;
    }
    timeLimit_.stop();
    const PageCount pages = readPageCountAnswer(answer_.left(end));
    answer_.remove(0, end + 1);
    finishCurrent(pages);
}

void PageCounter::finishCurrent(PageCount pages) {
    const QString source = current_;
    entries_[source] = Entry{currentStamp_, pages, true};
    current_.clear();
    QMetaObject::invokeMethod(
        this, [this, source, pages] { emit counted(source, pages); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &PageCounter::countNext, Qt::QueuedConnection);
}

const PageCounter::Entry* PageCounter::currentEntry(const QString& source, const Stamp& now) const {
    const auto found = entries_.constFind(source);
    if (found == entries_.constEnd() || !found->done || !(found->stamp == now)) {
        return nullptr;
    }
    return &found.value();
}

PageCount PageCounter::knownPages(const QString& source) const {
    const Entry* entry = currentEntry(source, stampOf(source));
    return entry ? entry->pages : std::nullopt;
}

bool PageCounter::isCounted(const QString& source) const {
    return currentEntry(source, stampOf(source)) != nullptr;
}

bool PageCounter::isPending(const QString& source) const {
    const auto found = entries_.constFind(source);
    return found != entries_.constEnd() && !found->done;
}

int PageCounter::waitingCount() const {
    return static_cast<int>(waiting_.size());
}
