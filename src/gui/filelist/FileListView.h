// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>
#include <QTableView>

// The one-column report list of source files: a header whose divider can be dragged, and
// sideways scrolling for long paths. A table view keeps no per-row layout, so it stays fast
// with hundreds of thousands of rows. It reports the mouse, key and drop events that the
// window's handlers act on and leaves everything else to the view.
class FileListView : public QTableView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    // The selected row (from 0), -1 when none.
    int selectedRow() const;
    // Selects the row and makes it current; nothing for a row that does not exist.
    void setSelectedRow(int row);
    QHeaderView* header() const { return horizontalHeader(); }
    int rowHeight() const { return verticalHeader()->defaultSectionSize(); }

    // True when the drag carries at least one local file or folder.
    static bool offersLocalFiles(const QMimeData* data);

Q_SIGNALS:
    void doubleClickedAnywhere();
    // The Delete key, with any modifiers.
    void deletePressed();
    // Ctrl+Up (-1) or Ctrl+Down (+1): the selected row's text is to move one place.
    void moveSelectedRowPressed(int step);
    void mouseDown();
    void itemClicked();
    void mouseMoved(const QPoint& position);
    void mouseUp();
    // Local paths of a drop, in the order the drag source gave them.
    void pathsDropped(const QStringList& paths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
