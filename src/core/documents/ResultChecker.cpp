// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/ResultChecker.h"

#include "core/documents/ReaderChild.h"

#include <QFileInfo>

#include <limits>

namespace {

// A result is read whole; 10 MB a second leaves room for a slow disk and a busy machine
// (reading_bench reads small results faster than that, the child's start included).
constexpr qint64 kBytesPerSecond = qint64{10} * 1000 * 1000;

int timeLimitFor(const QString& written) {
    const qint64 size = qMax<qint64>(QFileInfo(written).size(), 0);
    return static_cast<int>(qMin<qint64>(kCountTimeLimitMs + size / kBytesPerSecond * 1000,
                                         std::numeric_limits<int>::max()));
}

}  // namespace

ResultChecker::ResultChecker(QObject* parent)
    : QObject(parent), child_(std::make_unique<ReaderChild>()) {
    connect(child_.get(), &ReaderChild::answered, this,
            [this](const QString& written, const QByteArray& line, const QString& problem) {
                ResultReading reading = readResultCheckAnswer(line);
                reading.problem = problem;
                emit checked(written, reading);
            });
}

ResultChecker::~ResultChecker() = default;

void ResultChecker::setCheckingProgram(const QString& program) {
    child_->setProgram(program);
}

void ResultChecker::check(const QString& written) {
    child_->ask(written, documentRequest(DocumentRequest::ResultCheck, written),
                timeLimitFor(written));
}
