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
}

void RowReorder::releaseButton() {
    buttonDown_ = false;
    view_.viewport()->setCursor(Qt::ArrowCursor);
}

void RowReorder::movePointer(const QPoint& position) {
    resetWindowPointer_();
    if (!buttonDown_) {
        return;
    }
    const QModelIndex hoverIndex = view_.indexAt(position);
    if (hoverIndex.isValid() && draggedRow_.isValid()) {
        const int dragged = draggedRow_.row();
        const int hover = hoverIndex.row();
        const QString kept = list_.text(dragged);
        const QString hoverText = list_.text(hover);
        if (kept != hoverText) {
            list_.setText(dragged, hoverText);
            list_.setText(hover, kept);
            view_.setSelectedRow(hover);
            draggedRow_ = QPersistentModelIndex(list_.index(hover, 0));
            scrollNearEdge(position, hover);
        }
    }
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
