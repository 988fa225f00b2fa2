// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

#include <functional>

class FileListModel;
class FileListView;

// Changing the conversion order by dragging a row: while the button is held, each time the
// pointer comes over another row the two rows exchange their texts, so the dragged text
// travels with the pointer (with the row's identity, see FileListModel::exchangeRows). The keyboard
// does the same one row at a time (Ctrl+Up, Ctrl+Down).
class RowReorder {
public:
    RowReorder(FileListView& view, FileListModel& list, QString dragIconPath,
               std::function<void()> resetWindowPointer);

    // A click on a row: that row's text is the one a drag carries, under the drag pointer.
    void pickUpClickedRow();
    // Any press of the button; a press that is not on a row carries nothing.
    void pressButton();
    // While a drag is held, exchanges the dragged text with the row under `position`;
    // otherwise the pointer over the list is the window's.
    void movePointer(const QPoint& position);
    void releaseButton();

    // Exchanges the selected row's text with the row `step` places away (-1 up, +1 down)
    // and keeps the moved text selected and in view. Nothing without a selection or past
    // either end of the list.
    void moveSelectedRow(int step);

private:
    bool isDragging() const { return buttonDown_ && draggedRow_.isValid(); }
    // Exchanges the texts of two rows, selects `to` and returns true; false when the texts
    // are the same (nothing changes).
    bool exchange(int from, int to);
    void scrollNearEdge(const QPoint& position, int hoverRow);

    // The row that holds the dragged text (invalid when none or removed meanwhile).
    QPersistentModelIndex draggedRow_;
    bool buttonDown_ = false;

    FileListView& view_;
    FileListModel& list_;
    QString dragIconPath_;
    std::function<void()> resetWindowPointer_;
};
