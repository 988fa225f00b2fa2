// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "gui/filelist/RowReorder.h"
#include "support/WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window is shown with five rows so that row rectangles and hit tests use real geometry.
class RowReorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = &f.start();
        w->resize(w->size());
        w->show();
        for (const char* t : {"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf", "/e.pdf"}) {
            fileList(*w).addRow(t);
        }
    }
    // This is the centre of the row's rectangle in viewport coordinates, where the mouse events
    // are sent.
    QPoint rowPoint(int row) const {
        return fileListView(*w).visualRect(fileList(*w).index(row, 0)).center();
    }
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        // A move names no changing button, while a press or release names the left one. The
        // buttons argument gives what is held, which is none after a release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), fileListView(*w).viewport()->mapToGlobal(QPointF(at)),
                          button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(fileListView(*w).viewport(), &event);
    }
    void press(int row) { send(QEvent::MouseButtonPress, rowPoint(row), Qt::LeftButton); }
    void moveTo(int row) { send(QEvent::MouseMove, rowPoint(row), Qt::LeftButton); }
    void release(int row) { send(QEvent::MouseButtonRelease, rowPoint(row), Qt::NoButton); }
    QStringList rows() const {
        return QStringList(fileList(*w).texts().begin(), fileList(*w).texts().end());
    }
    WindowFixture f;
    MainWindow* w = nullptr;
};

// Each move exchanges the dragged text with the row under the pointer. Moving to row 1 gives
// a,c,b, and moving to row 0 gives c,a,b, with the selection following to row 0.
TEST_F(RowReorderTest, SteadyDragUpCarriesTheTextAlong) {
    press(2);
    moveTo(2);
    moveTo(1);
    moveTo(0);
    release(0);
    EXPECT_EQ(rows(), QStringList({"/c.pdf", "/a.pdf", "/b.pdf", "/d.pdf", "/e.pdf"}));
    EXPECT_EQ(fileListView(*w).selectedRow(), 0);
    // The button is up: a stray move that says otherwise exchanges nothing.
    moveTo(3);
    EXPECT_EQ(rows(), QStringList({"/c.pdf", "/a.pdf", "/b.pdf", "/d.pdf", "/e.pdf"}));
}

// A jump from row 0 to row 3 swaps those two rows (d,b,c,a,e) instead of shifting the rows between
// them.
TEST_F(RowReorderTest, AJumpExchangesTwoRowsDirectly) {
    press(0);
    moveTo(3);
    release(3);
    EXPECT_EQ(rows(), QStringList({"/d.pdf", "/b.pdf", "/c.pdf", "/a.pdf", "/e.pdf"}));
}

// Rows 0 to 2 become a, a and A. The texts are compared exactly, so equal texts are not exchanged,
// while a case difference counts as different.
TEST_F(RowReorderTest, EqualTextsStayButCaseDifferentOnesAreExchanged) {
    fileList(*w).setText(1, "/a.pdf");
    fileList(*w).setText(2, "/A.pdf");
    press(0);
    moveTo(1);
    // Moving onto an equal text exchanges nothing, so the dragged row stays at 0.
    EXPECT_EQ(rows().mid(0, 3), QStringList({"/a.pdf", "/a.pdf", "/A.pdf"}));
    moveTo(2);  // the dragged row is still the first
    // Rows 0 and 2 are exchanged, giving A, a, a.
    EXPECT_EQ(rows().mid(0, 3), QStringList({"/A.pdf", "/a.pdf", "/a.pdf"}));
}

// Moves without a held button leave the rows as they are and put the Hand pointer back to the
// default.
TEST_F(RowReorderTest, MovesWithoutTheButtonOnlyResetTheWindowPointer) {
    w->setMousePointer(Pointer::Hand);
    send(QEvent::MouseMove, rowPoint(0), Qt::NoButton);
    send(QEvent::MouseMove, rowPoint(2), Qt::NoButton);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf", "/e.pdf"}));
    EXPECT_EQ(w->mousePointer(), Pointer::Default);
}

// A drag under the hourglass still reorders, and the hourglass is not reset.
TEST_F(RowReorderTest, DraggingWorksUnderTheHourglassWhichStays) {
    w->setMousePointer(Pointer::Hourglass);
    press(1);
    moveTo(0);
    release(0);
    EXPECT_EQ(rows().mid(0, 2), QStringList({"/b.pdf", "/a.pdf"}));
    EXPECT_EQ(w->mousePointer(), Pointer::Hourglass);
}

TEST_F(RowReorderTest, ARemovedDraggedRowDoesNothing) {
    press(4);
    // The pressed row is removed before the drag moves, so the later move and release change
    // nothing.
    fileList(*w).removeAt(4);
    moveTo(0);
    release(0);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf"}));
    fileList(*w).clear();
    // After the list is emptied, a drag move over an empty list must not crash.
    send(QEvent::MouseMove, QPoint(5, 5), Qt::LeftButton);  // nothing to hit, no crash
}

// Forty more rows make the list scroll, and processing events first lets the layout settle.
TEST_F(RowReorderTest, AnExchangeNearAnEdgeBringsTheNextRowIntoView) {
    for (int i = 0; i < 40; ++i) {
        fileList(*w).addRow(QString("/more%1.pdf").arg(i));
    }
    QCoreApplication::processEvents();
    QWidget* viewport = fileListView(*w).viewport();
    auto fullyVisible = [&](int row) {
        const QRect r = fileListView(*w).visualRect(fileList(*w).index(row, 0));
        return viewport->rect().contains(r);
    };
    // The point is two pixels above the viewport's bottom, on a row that is only partly shown.
    const QPoint bottom(5, viewport->height() - 2);
    const int under = fileListView(*w).indexAt(bottom).row();
    ASSERT_FALSE(fullyVisible(under + 1));
    press(under - 1);
    // Dragging onto the edge row exchanges it and scrolls, so the row after it comes fully into
    // view.
    send(QEvent::MouseMove, bottom, Qt::LeftButton);
    EXPECT_TRUE(fullyVisible(under + 1));
    release(under);

    // And upwards at the top edge.
    fileListView(*w).scrollToBottom();
    QCoreApplication::processEvents();
    const QPoint top(5, 2);
    const int first = fileListView(*w).indexAt(top).row();
    ASSERT_FALSE(fullyVisible(first - 1));
    press(first + 1);
    send(QEvent::MouseMove, top, Qt::LeftButton);
    EXPECT_TRUE(fullyVisible(first - 1));
}

// The drag pointer shows from the press on a row until the release, however the pointer
// moves meanwhile.
TEST_F(RowReorderTest, TheDragPointerStaysWhileTheButtonIsHeld) {
    // The drag pointer is checked as a bitmap cursor, and drag.ico is copied into the program
    // folder before the checks.
    ASSERT_TRUE(QFile::copy(QDir(TESSARINE_BINARY_DIR).filePath("drag.ico"),
                            f.programFolder() + "/drag.ico"));
    QWidget* viewport = fileListView(*w).viewport();
    // WA_SetCursor shows that the viewport has a pointer of its own instead of the window's.
    auto showsDragPointer = [&] {
        return viewport->testAttribute(Qt::WA_SetCursor) &&
               viewport->cursor().shape() == Qt::BitmapCursor;
    };
    send(QEvent::MouseMove, rowPoint(2), Qt::NoButton);
    press(2);
    EXPECT_TRUE(showsDragPointer());
    moveTo(2);
    EXPECT_TRUE(showsDragPointer()) << "a move over the pressed row";
    moveTo(1);
    moveTo(0);
    EXPECT_TRUE(showsDragPointer()) << "moves over other rows";
    send(QEvent::MouseMove, QPoint(5, viewport->height() - 2), Qt::LeftButton);
    EXPECT_TRUE(showsDragPointer()) << "a move below the rows";
    release(0);
    // On release the viewport shows the arrow, and the drag from row 2 to row 0 gives c,a,b.
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(rows(), QStringList({"/c.pdf", "/a.pdf", "/b.pdf", "/d.pdf", "/e.pdf"}));
    // Without the button the list shows the window's pointer again.
    send(QEvent::MouseMove, rowPoint(3), Qt::NoButton);
    // The attribute is cleared, so the viewport falls back to the window's pointer.
    EXPECT_FALSE(viewport->testAttribute(Qt::WA_SetCursor));
}

// A press below the rows carries nothing, even after an earlier drag of a row.
TEST_F(RowReorderTest, APressOnEmptySpaceStartsNoDrag) {
    // A completed drag comes first, so this checks that the release ends the drag state.
    press(1);
    release(1);
    const QPoint below(5, fileListView(*w).viewport()->height() - 2);
    ASSERT_FALSE(fileListView(*w).indexAt(below).isValid());
    // The press below the rows hits no row, so the moves and release that follow exchange nothing.
    send(QEvent::MouseButtonPress, below, Qt::LeftButton);
    moveTo(0);
    moveTo(3);
    release(3);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf", "/e.pdf"}));
    // The next press on a row drags again.
    press(4);
    moveTo(3);
    release(3);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/b.pdf", "/c.pdf", "/e.pdf", "/d.pdf"}));
}

// Ctrl+Up twice moves c from row 2 to row 0, and the selection and current index follow it.
TEST_F(RowReorderTest, CtrlUpAndCtrlDownMoveTheSelectedText) {
    FileListView& view = fileListView(*w);
    view.setSelectedRow(2);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringList({"/c.pdf", "/a.pdf", "/b.pdf", "/d.pdf", "/e.pdf"}));
    EXPECT_EQ(view.selectedRow(), 0);
    EXPECT_EQ(view.currentIndex().row(), 0);
    // A Ctrl+Up at the top leaves the rows and the selection as they are.
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);  // already at the top
    EXPECT_EQ(rows().first(), "/c.pdf");
    EXPECT_EQ(view.selectedRow(), 0);

    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/c.pdf", "/b.pdf", "/d.pdf", "/e.pdf"}));
    EXPECT_EQ(view.selectedRow(), 1);
    // The plain arrows still only move the selection.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/c.pdf", "/b.pdf", "/d.pdf", "/e.pdf"}));
    EXPECT_EQ(view.selectedRow(), 2);

    // A text equal to its neighbour's is passed over; nothing moves without a selection.
    fileList(*w).setText(3, "/b.pdf");
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/c.pdf", "/b.pdf", "/e.pdf", "/b.pdf"}));
    EXPECT_EQ(view.selectedRow(), 4);
    view.clearSelection();
    // With no selection, Ctrl+Up moves nothing.
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/c.pdf", "/b.pdf", "/e.pdf", "/b.pdf"}));
}

TEST_F(RowReorderTest, AKeyboardMoveKeepsTheMovedTextInView) {
    for (int i = 0; i < 40; ++i) {
        fileList(*w).addRow(QString("/more%1.pdf").arg(i));
    }
    QCoreApplication::processEvents();
    FileListView& view = fileListView(*w);
    auto fullyVisible = [&](int row) {
        const QRect r = view.visualRect(fileList(*w).index(row, 0));
        return view.viewport()->rect().contains(r);
    };
    // This is the row at the viewport's bottom edge, and the one after it is not fully shown yet.
    const int last = view.indexAt(QPoint(5, view.viewport()->height() - 2)).row();
    ASSERT_FALSE(fullyVisible(last + 1));
    view.setSelectedRow(last);
    // Moving the text down past the edge scrolls the list so the moved text is fully visible.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view.selectedRow(), last + 1);
    EXPECT_TRUE(fullyVisible(last + 1));
}

}  // namespace
