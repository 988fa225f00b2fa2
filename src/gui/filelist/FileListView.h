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

    // 1-based position of the selected row, 0 when none.
    int selectedPosition() const;
    QHeaderView* header() const { return horizontalHeader(); }
    int rowHeight() const { return verticalHeader()->defaultSectionSize(); }
    void selectPosition(int position);

    // True when the drag carries at least one local file or folder.
    static bool offersLocalFiles(const QMimeData* data);

Q_SIGNALS:
    void doubleClickedAnywhere();
    void keyDown(int keyCode, Qt::KeyboardModifiers modifiers);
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
