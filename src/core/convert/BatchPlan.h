// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/BatchRunner.h"
#include "core/convert/Shard.h"

#include <QList>
#include <QString>

// One file of a batch: its source, where it lies below the path it was found under, and
// the output it wants.
struct BatchFile {
    QString source;
    QString relativePath;  // with "/" separators; decides the file's shard
    QString outputPath;    // the output wanted; a later file wanting the same gets "(2)"
};

// What one run does with the files of a batch.
struct BatchPlan {
    QList<BatchRunner::Item> toConvert;  // with the outputs claimed over the whole batch
    QList<BatchRunner::Item> upToDate;   // left as they are (see planBatch)
    int batchSize = 0;                   // files in the whole batch, over all shards
};

// Claims every file's output in list order over the whole batch, whichever shard runs, so
// that all shards give the same names: two shards never both write "a.djvu" for different
// sources, and no result takes the name of a source of the batch. Then keeps the files of `shard`,
// and with `skipUpToDate` sets aside each one whose claimed output is already a sound DjVu document
// newer than its source.
//
// A BatchRunner given toConvert claims those outputs again in a set of its own; they all
// differ from each other, so each one claims itself and the names stay as planned.
BatchPlan planBatch(const QList<BatchFile>& files, const Shard& shard, bool skipUpToDate);

// True when `output` is a sound DjVu document (its whole structure checked, see
// DjvuFileCheck.h) modified after `source`.
bool hasUpToDateResult(const QString& source, const QString& output);
