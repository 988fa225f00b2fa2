// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/PageCounter.h"

#include "core/documents/DocumentService.h"
#include "core/documents/ReaderChild.h"

#include <QFileInfo>

PageCounter::PageCounter(QObject* parent)
    : QObject(parent), timeLimitMs_(kCountTimeLimitMs), child_(makeChild()) {}

PageCounter::~PageCounter() = default;

std::unique_ptr<ReaderChild> PageCounter::makeChild() {
    auto child = std::make_unique<ReaderChild>();
    if (!program_.isEmpty()) {
        child->setProgram(program_);
    }
    child->setTimeLimit(timeLimitMs_);
    connect(child.get(), &ReaderChild::answered, this,
            [this](const QString& source, const QByteArray& line) {
                finish(source, readPageCountAnswer(line));
            });
    return child;
}

void PageCounter::setCountingProgram(const QString& program) {
    program_ = program;
    child_->setProgram(program);
}

void PageCounter::setTimeLimit(int milliseconds) {
    timeLimitMs_ = milliseconds;
    child_->setTimeLimit(milliseconds);
}

PageCounter::Stamp PageCounter::stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    return {info.size(), info.lastModified()};
}

// The stamp is taken before the count: a file changed during the count gets a stamp that
// differs from what a later look sees, so its count is never trusted. Every file goes to the
// child, in list order, so that the signals come in that order too: the child answers at
// once for what is no regular file, which it never reads.
void PageCounter::countAhead(const QStringList& sources) {
    for (const QString& source : sources) {
        if (entries_.contains(source)) {
            continue;
        }
        entries_.insert(source, Entry{stampOf(source), std::nullopt, false});
        ++waiting_;
        child_->ask(source, documentRequest(DocumentRequest::SourcePages, source));
    }
}

// Taken back from the queue first, so that exactly one child answers for the file.
void PageCounter::countNow(const QString& source) {
    if (!isPending(source) || !child_->withdraw(source)) {
        return;
    }
    idleUrgentChild().ask(source, documentRequest(DocumentRequest::SourcePages, source));
}

// A child that has ended its last count is used again; it ends with the counter.
ReaderChild& PageCounter::idleUrgentChild() {
    for (const auto& child : urgent_) {
        if (child->pendingCount() == 0) {
            return *child;
        }
    }
    urgent_.push_back(makeChild());
    return *urgent_.back();
}

void PageCounter::finish(const QString& source, PageCount pages) {
    Entry& entry = entries_[source];
    entry.pages = pages;
    entry.done = true;
    --waiting_;
    emit counted(source, pages);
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
    return waiting_;
}
