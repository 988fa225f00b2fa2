// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ocr/RecognitionChild.h"

#include "core/converter/ConverterProcess.h"
#include "core/ocr/TesseractProfile.h"

#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kStopGraceMs = 500;

}  // namespace

// The process is a child of this object and is deleted with it. Its finished signal is connected
// once, here.
RecognitionChild::RecognitionChild(QObject* parent)
    : QObject(parent), process_(new ConverterProcess(recognitionToolProfile(), this)) {
    connect(process_, &ConverterProcess::finished, this, &RecognitionChild::onFinished);
}

RecognitionChild::~RecognitionChild() {
    // stop() clears the callback first, so nothing is reported while this object is being
    // destroyed.
    stop();
}

void RecognitionChild::keepOutput(int maxBytes) {
    process_->keepOutput(maxBytes);
}

QByteArray RecognitionChild::output() const {
    return process_->output();
}

void RecognitionChild::start(const QString& program, const QStringList& arguments, int limitSeconds,
                             Ended ended) {
    // Only the file name is kept, for messages.
    program_ = QFileInfo(program).fileName();
    limitSeconds_ = limitSeconds;
    ended_ = std::move(ended);
    if (!process_->start(program, arguments)) {
        // The callback is taken out before it is called, so onFinished can never report a second
        // time.
        const Ended report = std::exchange(ended_, nullptr);
        report(QStringLiteral("%1 could not be started: %2")
                   .arg(program_, process_->startFailureText()));
        return;
    }
    if (limitSeconds > 0) {
        // The timer is a child of this object. It is made only when a limit is given.
        limit_ = new QTimer(this);
        limit_->setSingleShot(true);
        connect(limit_, &QTimer::timeout, this, [this] {
            // Set before the stop, so failure() names the time limit rather than the crash or exit
            // code the stop causes.
            timedOut_ = true;
            process_->stop(kStopGraceMs);  // its end is told through onFinished
        });
        limit_->start(limitSeconds * 1000);
    }
}

void RecognitionChild::stop() {
    // Cleared first, so the onFinished that this stop may bring reports nothing.
    ended_ = nullptr;
    if (limit_) {
        limit_->stop();
    }
    process_->stop(kStopGraceMs);
}

void RecognitionChild::onFinished() {
    if (limit_) {
        limit_->stop();
    }
    // std::exchange empties ended_, so each start is reported at most once.
    if (const Ended report = std::exchange(ended_, nullptr)) {
        report(failure());
    }
}

// Checked in this order: the time limit, then a crash, then a non-zero exit code, each followed by
// the program's last error line when there is one. An example is "tesseract ended with exit code
// 1: <line>".
QString RecognitionChild::failure() const {
    if (timedOut_) {
        return QStringLiteral("%1 was stopped after %2 s").arg(program_).arg(limitSeconds_);
    }
    const QString said = process_->errorLine();
    const QString tail = said.isEmpty() ? QString() : QStringLiteral(": ") + said;
    if (process_->crashed()) {
        return QStringLiteral("%1 crashed").arg(program_) + tail;
    }
    if (process_->exitCode() != 0) {
        return QStringLiteral("%1 ended with exit code %2")
                   .arg(program_)
                   .arg(process_->exitCode()) +
               tail;
    }
    return QString();
}
