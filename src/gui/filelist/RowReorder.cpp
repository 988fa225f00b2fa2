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

void RowReorder::ListView1_ItemClick() {
    // The picture is read again on every click; a missing or unreadable one keeps the arrow.
    const QPixmap picture(dragIconPath_);
    if (!picture.isNull()) {
        view_.viewport()->setCursor(QCursor(picture));
    }
    const int position = view_.selectedPosition();
    DraggedItem = position > 0 ? QPersistentModelIndex(list_.index(position - 1, 0))
                               : QPersistentModelIndex();
}

void RowReorder::ListView1_MouseDown() {
    ButtonIsDown = true;
}

void RowReorder::ListView1_MouseUp() {
    ButtonIsDown = false;
    view_.viewport()->setCursor(Qt::ArrowCursor);
}

void RowReorder::ListView1_MouseMove(const QPoint& position) {
    resetWindowPointer_();
    if (!ButtonIsDown) {
        return;
    }
    HoverItem = QPersistentModelIndex(view_.indexAt(position));
    if (HoverItem.isValid() && DraggedItem.isValid()) {
        const int dragged = DraggedItem.row() + 1;
        const int hover = HoverItem.row() + 1;
        const QString kept = list_.text(dragged);
        const QString hoverText = list_.text(hover);
        if (kept != hoverText) {
            list_.setText(dragged, hoverText);
            list_.setText(hover, kept);
            view_.selectPosition(hover);
            DraggedItem = QPersistentModelIndex(list_.index(hover - 1, 0));
            scrollNearEdge(position, hover);
        }
    }
    HoverItem = QPersistentModelIndex();
}

void RowReorder::scrollNearEdge(const QPoint& position, int hoverRow) {
    // Within about one row of the list's top or bottom edge, bring the next row into view.
    const int band = qMax(view_.rowHeight(), 8);
    if (position.y() < band) {
        if (hoverRow > 1) {
            view_.scrollTo(list_.index(hoverRow - 2, 0));
        }
    } else if (position.y() >= view_.viewport()->height() - band) {
        if (hoverRow + 1 <= list_.count()) {
            view_.scrollTo(list_.index(hoverRow, 0));
        }
    }
}
