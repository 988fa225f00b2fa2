// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/BatchPlan.h"

#include "core/convert/DjvuFileCheck.h"
#include "core/convert/FileConversion.h"
#include "core/paths/OutputClaims.h"

#include <QFileInfo>

#include <algorithm>

BatchPlan planBatch(const QList<BatchFile>& files, const Shard& shard, bool skipUpToDate) {
    BatchPlan plan;
    plan.batchSize = static_cast<int>(files.size());
    OutputClaims claims;
    // No result may replace a file of the batch, whichever shard converts it.
    for (const BatchFile& file : files) {
        claims.reserve(file.source);
    }
    for (const BatchFile& file : files) {
        const QString output = FileConversion::claimOutput(file.source, file.outputPath, claims);
        if (!shard.takes(file.relativePath)) {
            continue;
        }
        const BatchItem item{file.source, output};
        if (skipUpToDate && hasUpToDateResult(file.source, output)) {
            plan.upToDate.append(item);
        } else {
            plan.toConvert.append(item);
        }
    }
    return plan;
}

bool hasUpToDateResult(const QString& source, const QString& output) {
    const QFileInfo sourceInfo(source);
    const QFileInfo outputInfo(output);
    if (!sourceInfo.exists() || !outputInfo.isFile()) {
        return false;
    }
    return outputInfo.lastModified() > sourceInfo.lastModified() && isCompleteDjvuFile(output);
}

qint64 sourceSize(const QString& source) {
    return QFileInfo(source).size();
}

QList<BatchItem> startOrder(QList<BatchItem> items, int jobs,
                            const std::function<qint64(const QString&)>& weight) {
    if (jobs <= 1) {
        return items;
    }
    QList<std::pair<qint64, qsizetype>> weighed;
    weighed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        weighed.append({weight(items[i].source), i});
    }
    std::stable_sort(weighed.begin(), weighed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<BatchItem> ordered;
    ordered.reserve(items.size());
    for (const auto& entry : std::as_const(weighed)) {
        ordered.append(std::move(items[entry.second]));
    }
    return ordered;
}
