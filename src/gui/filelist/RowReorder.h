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

    void ListView1_ItemClick();
    void ListView1_MouseDown();
    void ListView1_MouseMove(const QPoint& position);
    void ListView1_MouseUp();

    // The row that holds the dragged text (invalid when none or removed meanwhile).
    QPersistentModelIndex DraggedItem;
    QPersistentModelIndex HoverItem;
    bool ButtonIsDown = false;

private:
    void scrollNearEdge(const QPoint& position, int hoverRow);

    FileListView& view_;
    FileListModel& list_;
    QString dragIconPath_;
    std::function<void()> resetWindowPointer_;
};
