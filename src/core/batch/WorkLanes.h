// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QtGlobal>

// How a run with several converters at once shares its files out, when every converter
// takes the next file of one queue as soon as it is free. Each converter works through a
// lane of files; the run ends when its busiest lane does. Taking the heaviest files first
// ("longest first") leaves at most a third of the best run's length idle, and much less on
// long batches; on a few files of similar length it can do clearly worse: books of 85, 74,
// 63, 52 and 41 pages on two converters end after 178 pages' work that way, after 159 when
// shared as 85 + 74 and 63 + 52 + 41.
//
// The plan: the heaviest file first, each onto the lane with the least work so far; then,
// on batches small enough to look at every pair, files are moved or traded between the
// busiest lane and another while that makes the busiest one shorter. The queue takes the
// files in the order the plan starts them, so converters that take the next file when free
// follow the plan as long as the weights tell the work.

// The queue's order of files of these weights (indices into `weights`) for `jobs`
// converters at once. Files the plan starts together keep the heavier first, then the list
// order, so equal weights keep their list order.
QList<qsizetype> balancedStartOrder(const QList<qint64>& weights, int jobs);
