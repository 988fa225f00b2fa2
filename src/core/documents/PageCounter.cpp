// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/PageCounter.h"

#include "core/documents/DocumentService.h"
#include "core/documents/ReaderChild.h"

#include <QFileInfo>

PageCounter::PageCounter(QObject* parent)
    : QObject(parent), child_(std::make_unique<ReaderChild>()) {
    connect(child_.get(), &ReaderChild::answered, this,
            [this](const QString& source, const QByteArray& line) {
                finish(source, readPageCountAnswer(line));
            });
}

PageCounter::~PageCounter() = default;

void PageCounter::setCountingProgram(const QString& program) {
    child_->setProgram(program);
}

void PageCounter::setTimeLimit(int milliseconds) {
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
