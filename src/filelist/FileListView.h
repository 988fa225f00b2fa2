#pragma once

#include <QTreeView>

// The one-column report list of source files. It reports the mouse and key events that the
// window's handlers act on and leaves everything else to QTreeView.
class FileListView : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    // 1-based position of the selected row, 0 when none.
    int selectedPosition() const;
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
