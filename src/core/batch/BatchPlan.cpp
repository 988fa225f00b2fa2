// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/BatchPlan.h"

#include "core/batch/WorkLanes.h"
#include "core/results/OutputClaims.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Numbered names a file may pass over because other sources' results hold them.
constexpr int kMaxNamesPassed = 1000;

// The name is taken by another source's result or by another user's file: it stays theirs.
bool isOthersName(ExistingResult state) {
    return state == ExistingResult::OtherSource || state == ExistingResult::OtherOwner;
}

}  // namespace

BatchPlan planBatch(const QList<BatchFile>& files, const Shard& shard, bool skipUpToDate,
                    const QStringList& converterOptions) {
    BatchPlan plan;
    plan.batchSize = static_cast<int>(files.size());
    OutputClaims claims;
    // No result may replace a file of the batch, whichever shard converts it.
    for (const BatchFile& file : files) {
        claims.reserve(file.source);
    }
    for (const BatchFile& file : files) {
        QString output = claims.claimFor(file.source, file.outputPath);
        // The source is looked at once; every name it may pass over is judged against that.
        const SourceIdentity identity =
            identityOfSource(file.source, file.relativePath, converterOptions);
        ResultCheck check;
        QString passedOver;  // why the wanted name was passed over, for the report
        if (skipUpToDate) {
            check = checkUpToDate(output, identity);
            for (int passed = 0; isOthersName(check.state) && passed < kMaxNamesPassed; ++passed) {
                passedOver = passedOver.isEmpty() ? check.reason : passedOver;
                output = claims.claim(file.outputPath);
                check = checkUpToDate(output, identity);
            }
        }
        if (!shard.takes(file.relativePath)) {
            continue;
        }
        BatchItem item;
        item.source = file.source;
        item.outputPath = output;
        item.identity = identity;
        if (check.state == ExistingResult::UpToDate) {
            plan.upToDate.append(item);
        } else {
            item.note = check.reason.isEmpty() ? passedOver : check.reason;
            plan.toConvert.append(item);
        }
    }
    return plan;
}

// The result's bytes are proven by the hash in its record, taken when the result had passed
// the full check in the reading child (see ResultChecker.h): nothing of the file is parsed
// here, in the batch's own process.
ResultCheck checkUpToDate(const QString& output, const SourceIdentity& source) {
    return checkExistingResult(output, source);
}

void removeOrphanRecordsOf(const QList<BatchItem>& items) {
    QSet<QString> folders;
    for (const BatchItem& item : items) {
        folders.insert(QFileInfo(item.outputPath).path());
    }
    for (const QString& folder : std::as_const(folders)) {
        removeOrphanRecords(folder);
    }
}

qint64 sourceSize(const QString& source) {
    return QFileInfo(source).size();
}

QList<BatchItem> startOrder(QList<BatchItem> items, int jobs,
                            const std::function<qint64(const QString&)>& weight) {
    if (jobs <= 1) {
        return items;
    }
    QList<qint64> weights;
    weights.reserve(items.size());
    for (const BatchItem& item : std::as_const(items)) {
        weights.append(weight(item.source));
    }
    QList<BatchItem> ordered;
    ordered.reserve(items.size());
    for (const qsizetype index : balancedStartOrder(weights, jobs)) {
        ordered.append(std::move(items[index]));
    }
    return ordered;
}

QList<BatchItem> startOrderByPages(QList<BatchItem> items, int jobs,
                                   const std::function<qint64(const QString&)>& size) {
    if (jobs <= 1) {
        return items;
    }
    // Weights in thousandths of a page, so that an estimate from bytes keeps its precision.
    constexpr qint64 kScale = 1000;
    qint64 knownPages = 0;
    qint64 knownBytes = 0;
    QHash<QString, qint64> bytes;
    for (const BatchItem& item : std::as_const(items)) {
        const qint64 itemBytes = std::max<qint64>(0, size(item.source));
        bytes.insert(item.source, itemBytes);
        if (item.pages) {
            knownPages += *item.pages;
            knownBytes += itemBytes;
        }
    }
    QHash<QString, qint64> weights;
    for (const BatchItem& item : std::as_const(items)) {
        const qint64 itemBytes = bytes.value(item.source);
        qint64 weight = itemBytes;
        if (item.pages) {
            weight = qint64{*item.pages} * kScale;
        } else if (knownPages > 0 && knownBytes > 0) {
            weight = static_cast<qint64>(static_cast<double>(itemBytes) * knownPages /
                                         static_cast<double>(knownBytes) * kScale);
        }
        weights.insert(item.source, weight);
    }
    return startOrder(std::move(items), jobs,
                      [&weights](const QString& source) { return weights.value(source); });
}
