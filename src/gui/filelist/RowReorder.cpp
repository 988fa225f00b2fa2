// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/RowReorder.h"

#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"

#include <QPixmap>

RowReorder::RowReorder(FileListView& view, FileListModel& list, QString dragIconPath,
                       std::function<void()> resetWindowPointer)
    : view_(view),
      list_(list),
      dragIconPath_(std::move(dragIconPath)),
      resetWindowPointer_(std::move(resetWindowPointer)) {}

void RowReorder::pickUpClickedRow() {
    // The picture is read again on every click; a missing or unreadable one keeps the arrow.
    const QPixmap picture(dragIconPath_);
    if (!picture.isNull()) {
        view_.viewport()->setCursor(QCursor(picture));
    }
    const int row = view_.selectedRow();
    draggedRow_ = row >= 0 ? QPersistentModelIndex(list_.index(row, 0)) : QPersistentModelIndex();
}

void RowReorder::pressButton() {
    buttonDown_ = true;
    // The list reports a press before the click on a row, which picks the row up again.
    draggedRow_ = QPersistentModelIndex();
}

void RowReorder::releaseButton() {
    buttonDown_ = false;
    view_.viewport()->setCursor(Qt::ArrowCursor);
}

void RowReorder::movePointer(const QPoint& position) {
    if (!isDragging()) {
        // Resetting the window's pointer also clears the list's own, the drag pointer.
        resetWindowPointer_();
        return;
    }
    const QModelIndex hoverIndex = view_.indexAt(position);
    if (hoverIndex.isValid()) {
        const int hover = hoverIndex.row();
        if (exchange(draggedRow_.row(), hover)) {
            draggedRow_ = QPersistentModelIndex(list_.index(hover, 0));
            scrollNearEdge(position, hover);
        }
    }
}

void RowReorder::moveSelectedRow(int step) {
    const int row = view_.selectedRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= list_.count()) {
        return;
    }
    // Equal texts stay as they are, but the selection still moves on, so that a text can
    // be moved past a row that holds the same text.
    if (!exchange(row, target)) {
        view_.setSelectedRow(target);
    }
    view_.scrollTo(list_.index(target, 0));
}

bool RowReorder::exchange(int from, int to) {
    const QString kept = list_.text(from);
    const QString other = list_.text(to);
    if (kept == other) {
        return false;
    }
    list_.exchangeRows(from, to);
    view_.setSelectedRow(to);
    return true;
}

void RowReorder::scrollNearEdge(const QPoint& position, int hoverRow) {
    // Within about one row of the list's top or bottom edge, bring the next row into view.
    const int band = qMax(view_.rowHeight(), 8);
    if (position.y() < band) {
        if (hoverRow > 0) {
            view_.scrollTo(list_.index(hoverRow - 1, 0));
        }
    } else if (position.y() >= view_.viewport()->height() - band) {
        if (hoverRow + 1 < list_.count()) {
            view_.scrollTo(list_.index(hoverRow + 1, 0));
        }
    }
}
