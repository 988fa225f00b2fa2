// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/RunRows.h"

#include <algorithm>

// The run's count, texts and row ids are fixed here, so rows inserted later never match the
// not-begun set.
RunRows::RunRows(FileListModel& list) : list_(list), count_(list.count()) {
    texts_.reserve(count_);
    notBegun_.reserve(count_);
    for (int row = 0; row < count_; ++row) {
        texts_ << list.text(row);
        notBegun_.insert(list.rowId(row));
    }
    // Every kind of change to the list lowers the scan start to the first row it touches, or to 0
    // when the whole list resets or is laid out again.
    connect(&list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft) { lookAgainFrom(topLeft.row()); });
    connect(&list, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first) { lookAgainFrom(first); });
    connect(&list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first) { lookAgainFrom(first); });
    connect(&list, &QAbstractItemModel::modelReset, this, [this] { lookAgainFrom(0); });
    connect(&list, &QAbstractItemModel::layoutChanged, this, [this] { lookAgainFrom(0); });
}

int RunRows::takeNext() {
    // remove succeeds only for ids that are still not begun, so each row is taken once. The loop
    // ends early once every row is begun.
    for (int row = scanFrom_; row < list_.count() && !notBegun_.isEmpty(); ++row) {
        if (notBegun_.remove(list_.rowId(row))) {
            scanFrom_ = row + 1;
            ++begun_;
            return row;
        }
    }
    // Nothing is left from here on; later calls start at the end until a change lowers the start
    // again.
    scanFrom_ = list_.count();
    return -1;
}
