// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/ReaderChild.h"

#include "core/documents/DocumentService.h"
#include "core/documents/ReaderProgram.h"
#include "platform/ProcessControl.h"

#include <QDir>
#include <QMetaObject>
#include <QProcess>

ReaderChild::ReaderChild(QObject* parent)
    : QObject(parent), program_(runningReaderProgram()), defaultLimitMs_(kCountTimeLimitMs) {
    timeLimit_.setSingleShot(true);
    // A request that runs out of time ends with its child; the next one gets a fresh child.
    connect(&timeLimit_, &QTimer::timeout, this, [this] {
        endChild();
        finishCurrent({});
    });
}

ReaderChild::~ReaderChild() {
    waiting_.clear();
    endChild();
}

void ReaderChild::ask(const QString& key, const QByteArray& request, int timeLimitMs) {
    waiting_.append(Request{key, request, timeLimitMs > 0 ? timeLimitMs : defaultLimitMs_});
    // Later, from the event loop: ask() never calls back its caller.
    QMetaObject::invokeMethod(this, &ReaderChild::askNext, Qt::QueuedConnection);
}

bool ReaderChild::withdraw(const QString& key) {
    return waiting_.removeIf([&key](const Request& request) { return request.key == key; }) > 0;
}

int ReaderChild::pendingCount() const {
    return static_cast<int>(waiting_.size()) + (busy_ ? 1 : 0);
}

void ReaderChild::askNext() {
    while (!busy_ && !waiting_.isEmpty()) {
        const Request request = waiting_.takeFirst();
        current_ = request.key;
        busy_ = true;
        if (!startChild()) {
            finishCurrent({}, startProblem_);
            continue;
        }
        answer_.clear();
        child_->write(request.bytes);
        timeLimit_.start(request.timeLimitMs);
    }
}

bool ReaderChild::startChild() {
    if (child_ && child_->state() != QProcess::NotRunning) {
        return true;
    }
    child_ = std::make_unique<QProcess>();
    prepareConverterProcess(*child_);
    child_->setStandardErrorFile(QProcess::nullDevice());
    connect(child_.get(), &QProcess::readyReadStandardOutput, this, &ReaderChild::takeAnswer);
    // A child that ends during a request (out of memory, a crash) answers it with nothing.
    connect(child_.get(), &QProcess::finished, this, [this] {
        if (busy_) {
            timeLimit_.stop();
            finishCurrent({});
        }
    });
    child_->start(program_, {QString::fromLatin1(kReadDocumentsArgument)});
    if (!child_->waitForStarted(-1)) {
        // Missing (a broken install), not executable, out of processes or descriptors.
        startProblem_ = QStringLiteral("the document reader %1 could not be started: %2")
                            .arg(QDir::toNativeSeparators(program_), child_->errorString());
        child_.reset();
        return false;
    }
    return true;
}

void ReaderChild::endChild() {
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

void ReaderChild::takeAnswer() {
    answer_ += child_->readAllStandardOutput();
    const qsizetype end = answer_.indexOf('\n');
    if (end < 0 || !busy_) {
        return;
    }
    timeLimit_.stop();
    const QByteArray line = answer_.left(end);
    answer_.remove(0, end + 1);
    finishCurrent(line);
}

void ReaderChild::finishCurrent(const QByteArray& line, const QString& problem) {
    const QString key = current_;
    current_.clear();
    busy_ = false;
    QMetaObject::invokeMethod(
        this, [this, key, line, problem] { emit answered(key, line, problem); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &ReaderChild::askNext, Qt::QueuedConnection);
}
