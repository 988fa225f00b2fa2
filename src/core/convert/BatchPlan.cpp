// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/BatchPlan.h"

#include "core/convert/DjvuFileCheck.h"
#include "core/convert/FileConversion.h"
#include "core/paths/OutputClaims.h"

#include <QFileInfo>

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
        const BatchRunner::Item item{file.source, output};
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
    // The whole structure is checked, not only the header: a result with a good header and a
    // damaged body is converted again.
    return outputInfo.lastModified() > sourceInfo.lastModified() && checkDjvuFile(output).isSound();
}
