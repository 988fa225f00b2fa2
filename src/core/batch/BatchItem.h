// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/results/ResultIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One file for a BatchRunner to convert.
struct BatchItem {
    BatchItem() = default;
    BatchItem(QString sourcePath, QString wantedOutput)
        : source(std::move(sourcePath)), outputPath(std::move(wantedOutput)) {}

    QString source;
    QString outputPath;  // the output wanted; a later file with the same one gets "(2)"
    // What a source of items that decides file by file (the window) fixes for this file;
    // nothing leaves it to the runner.
    std::optional<QString> converter;  // the program to run; empty when none was found
    std::optional<int> threads;        // the "-j" count; 0 leaves the option out
    // Why the file cannot be converted at all (no place for its result); it then fails at
    // once with this reason, and no converter runs.
    QString refusal;
    // What the result is made from, recorded with it (see ResultIdentity.h); none in the
    // window's runs.
    std::optional<SourceIdentity> identity;
    QString note;  // why an existing result is converted again, for the report
    // The source's pages as counted when the run was planned; nothing when unknown or not
    // counted (the window's runs). Decides the threads of a long file (see ConverterThreads.h).
    std::optional<int> pages;
};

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
