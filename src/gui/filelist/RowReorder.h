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
// travels with the pointer. Rows themselves never move.
class RowReorder {
public:
    RowReorder(FileListView& view, FileListModel& list, QString dragIconPath,
               std::function<void()> resetWindowPointer);

    // A click on a row: that row's text is the one a drag carries.
    void pickUpClickedRow();
    void pressButton();
    // While the button is held, exchanges the dragged text with the row under `position`.
    void movePointer(const QPoint& position);
    void releaseButton();

private:
    void scrollNearEdge(const QPoint& position, int hoverRow);

    // The row that holds the dragged text (invalid when none or removed meanwhile).
    QPersistentModelIndex draggedRow_;
    bool buttonDown_ = false;

    FileListView& view_;
    FileListModel& list_;
    QString dragIconPath_;
    std::function<void()> resetWindowPointer_;
};
