// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/BatchItem.h"
#include "core/batch/Shard.h"
#include "core/results/ResultIdentity.h"

#include <QList>
#include <QString>

#include <functional>

// One file of a batch: its source, where it lies below the path it was found under, and
// the output it wants.
struct BatchFile {
    QString source;
    QString relativePath;  // with "/" separators; decides the file's shard
    QString outputPath;    // the output wanted; a later file wanting the same gets "(2)"
};

// What one run does with the files of a batch.
struct BatchPlan {
    QList<BatchItem> toConvert;  // with the outputs claimed over the whole batch
    QList<BatchItem> upToDate;   // left as they are (see planBatch)
    int batchSize = 0;           // files in the whole batch, over all shards
};

// Claims every file's output in list order over the whole batch, whichever shard runs, so
// that all shards give the same names: two shards never both write "a.djvu" for different
// sources, and no result takes the name of a source of the batch. Then keeps the files of `shard`,
// and with `skipUpToDate` sets aside each one whose claimed output is proven to be its result
// (see checkUpToDate).
//
// With `skipUpToDate`, an existing output whose record names another source belongs to that
// source's result (its source may have been deleted or moved), and one of another user (in a
// shared folder) is theirs: the file then takes the next numbered name, and that one is
// judged in turn, so that a result is never replaced by another document's; its note tells
// why the name was passed over. Every file of the batch is judged so, whichever shard runs, so that
// the names stay the same in every shard.
//
// A BatchRunner given toConvert (in any order) claims those outputs again in a set of its
// own; they all differ from each other, so each one claims itself and the names stay as
// planned.
BatchPlan planBatch(const QList<BatchFile>& files, const Shard& shard, bool skipUpToDate,
                    const QStringList& converterOptions = {});

// Whether `output` may be left as the result of `source`: a file of this user whose record
// (of this user) proves it was made from that source as it is now, with those converter
// options, and holds the hash of its bytes as they were when it passed the result's check
// (see ResultIdentity.h). Otherwise the reason why the file is converted again.
ResultCheck checkUpToDate(const QString& output, const SourceIdentity& source);

// Removes the records of results that are gone (see removeOrphanRecords) from each folder
// the outputs of `items` lie in: the folders a run wrote into.
void removeOrphanRecordsOf(const QList<BatchItem>& items);

// How much work a source stands for when the start order is planned: its size in bytes.
qint64 sourceSize(const QString& source);

// The order in which a run with `jobs` converters at once should take the planned files:
// with one job the list order; with more, the work by `weight` shared out over the
// converters as evenly as the plan of WorkLanes.h can, the heaviest first, so that no long
// conversion is left running alone at the end while the other converters idle. Files of
// equal weight keep their list order (a file listed twice stays behind its first row).
QList<BatchItem> startOrder(QList<BatchItem> items, int jobs,
                            const std::function<qint64(const QString&)>& weight = sourceSize);

// The start order by work in pages (see startOrder). A file whose pages are
// unknown (item.pages empty) weighs its size in bytes at the pages per byte of the files whose
// pages are known; with no page known at all, every file weighs its size.
QList<BatchItem> startOrderByPages(QList<BatchItem> items, int jobs,
                                   const std::function<qint64(const QString&)>& size = sourceSize);
