// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/filelist/FileListModel.h"

#include <QObject>
#include <QSet>
#include <QStringList>

// The rows that one conversion run converts: those in the list when it started, each one
// once, taken in the list's order as it is when the next file's turn comes. Rows moved
// during the run (their texts exchanged, see FileListModel::exchangeRows) change only the
// order of those not yet begun; rows added during the run are not the run's; rows removed
// before their turn are not converted.
class RunRows : public QObject {
    Q_OBJECT
public:
    explicit RunRows(FileListModel& list);

    // The run's rows, as they were at its start.
    int count() const { return count_; }
    QStringList texts() const { return texts_; }

    // The first of the run's rows, in the list's order now, that the run has not begun,
    // marked begun; -1 when none is left.
    int takeNext();
    // How many rows the run has begun (taken) so far.
    int begunCount() const { return begun_; }

private:
    // Rows before `row` may have changed: look again from there.
    void lookAgainFrom(int row) { scanFrom_ = std::min(scanFrom_, std::max(0, row)); }

    FileListModel& list_;
    QSet<FileListModel::RowId> notBegun_;
    QStringList texts_;
    int count_ = 0;
    int begun_ = 0;
    // Every row above this one is begun or not the run's (only moves and removals change
    // that, and they lower it).
    int scanFrom_ = 0;
};
