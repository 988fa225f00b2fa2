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

Q_SIGNALS:
    void doubleClickedAnywhere();
    void keyDown(int keyCode, Qt::KeyboardModifiers modifiers);
    void mouseDown();
    void itemClicked();
    void mouseMoved(const QPoint& position);
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
