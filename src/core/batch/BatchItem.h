// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/job/FileRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One file for a BatchRunner to convert: the request its job is made from.
using BatchItem = FileRequest;

// Where a BatchRunner takes its files from: asked for the next one whenever a converter
// slot is free, so that the source may decide each file at the last moment (the window
// reads its folder box and options afresh for every file).
class BatchItemSource {
public:
    virtual ~BatchItemSource() = default;

    // Every source file the run may convert, known before the first start: the runner
    // reserves them all, so that no result replaces a file of the run.
    virtual QStringList sources() const = 0;
    // How many files the run has, as known at its start.
    virtual int count() const = 0;
    // The next file, or nothing when no file is left. Called only while the run goes on.
    virtual std::optional<BatchItem> next() = 0;
    // The pages of the files not yet handed out, when every one of them is known; nothing
    // otherwise (the default). The runner adds those its running converters have left.
    virtual std::optional<qint64> waitingPages() const { return std::nullopt; }
};

// A planned list, handed over in its order.
class ListItemSource : public BatchItemSource {
public:
    explicit ListItemSource(QList<BatchItem> items) : items_(std::move(items)) {}

    QStringList sources() const override {
        QStringList all;
        all.reserve(items_.size());
        for (const BatchItem& item : items_) {
            all << item.source;
        }
        return all;
    }
    int count() const override { return static_cast<int>(items_.size()); }
    std::optional<BatchItem> next() override {
        if (next_ >= items_.size()) {
            return std::nullopt;
        }
        return items_[next_++];
    }
    std::optional<qint64> waitingPages() const override {
        qint64 sum = 0;
        for (qsizetype i = next_; i < items_.size(); ++i) {
            if (!items_[i].pages) {
                return std::nullopt;
            }
            sum += *items_[i].pages;
        }
        return sum;
    }

private:
    QList<BatchItem> items_;
    qsizetype next_ = 0;
};
