#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "gui/filelist/RowReorder.h"
#include "support/WindowFixture.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class RowReorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = &f.start();
        w->resize(w->size());
        w->show();
        for (const char* t : {"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf", "/e.pdf"}) {
            w->list->addRow(t);
        }
    }
    QPoint rowPoint(int position) const {
        return w->ListView1->visualRect(w->list->index(position - 1, 0)).center();
    }
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), w->ListView1->viewport()->mapToGlobal(QPointF(at)),
                          button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w->ListView1->viewport(), &event);
    }
    void press(int row) { send(QEvent::MouseButtonPress, rowPoint(row), Qt::LeftButton); }
    void moveTo(int row) { send(QEvent::MouseMove, rowPoint(row), Qt::LeftButton); }
    void release(int row) { send(QEvent::MouseButtonRelease, rowPoint(row), Qt::NoButton); }
    QStringList rows() const {
        return QStringList(w->list->texts().begin(), w->list->texts().end());
    }
    WindowFixture f;
    MainWindow* w = nullptr;
};

TEST_F(RowReorderTest, SteadyDragUpCarriesTheTextAlong) {
    press(3);
    moveTo(3);
    moveTo(2);
    moveTo(1);
    release(1);
    EXPECT_EQ(rows(), QStringList({"/c.pdf", "/a.pdf", "/b.pdf", "/d.pdf", "/e.pdf"}));
    EXPECT_EQ(w->ListView1->selectedPosition(), 1);
    EXPECT_FALSE(w->reorder->ButtonIsDown);
}

TEST_F(RowReorderTest, AJumpExchangesTwoRowsDirectly) {
    press(1);
    moveTo(4);
    release(4);
    EXPECT_EQ(rows(), QStringList({"/d.pdf", "/b.pdf", "/c.pdf", "/a.pdf", "/e.pdf"}));
}

TEST_F(RowReorderTest, EqualTextsStayButCaseDifferentOnesAreExchanged) {
    w->list->setText(2, "/a.pdf");
    w->list->setText(3, "/A.pdf");
    press(1);
    moveTo(2);
    EXPECT_EQ(rows().mid(0, 3), QStringList({"/a.pdf", "/a.pdf", "/A.pdf"}));
    moveTo(3);  // the dragged row is still row 1
    EXPECT_EQ(rows().mid(0, 3), QStringList({"/A.pdf", "/a.pdf", "/a.pdf"}));
}

TEST_F(RowReorderTest, MovesWithoutTheButtonOnlyResetTheWindowPointer) {
    w->setMousePointer(99);
    send(QEvent::MouseMove, rowPoint(1), Qt::NoButton);
    send(QEvent::MouseMove, rowPoint(3), Qt::NoButton);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf", "/e.pdf"}));
    EXPECT_EQ(w->mousePointer(), 0);
}

TEST_F(RowReorderTest, DraggingWorksUnderTheHourglassWhichStays) {
    w->setMousePointer(11);
    press(2);
    moveTo(1);
    release(1);
    EXPECT_EQ(rows().mid(0, 2), QStringList({"/b.pdf", "/a.pdf"}));
    EXPECT_EQ(w->mousePointer(), 11);
}

TEST_F(RowReorderTest, ARemovedDraggedRowDoesNothing) {
    press(5);
    w->list->removeAt(5);
    moveTo(1);
    release(1);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf"}));
    w->list->clear();
    send(QEvent::MouseMove, QPoint(5, 5), Qt::LeftButton);  // nothing to hit, no crash
}

TEST_F(RowReorderTest, AnExchangeNearAnEdgeBringsTheNextRowIntoView) {
    for (int i = 0; i < 40; ++i) {
        w->list->addRow(QString("/more%1.pdf").arg(i));
    }
    QCoreApplication::processEvents();
    QWidget* viewport = w->ListView1->viewport();
    auto fullyVisible = [&](int position) {
        const QRect r = w->ListView1->visualRect(w->list->index(position - 1, 0));
        return viewport->rect().contains(r);
    };
    const QPoint bottom(5, viewport->height() - 2);
    const int under = w->ListView1->indexAt(bottom).row() + 1;
    ASSERT_FALSE(fullyVisible(under + 1));
    press(under - 1);
    send(QEvent::MouseMove, bottom, Qt::LeftButton);
    EXPECT_TRUE(fullyVisible(under + 1));
    release(under);

    // And upwards at the top edge.
    w->ListView1->scrollToBottom();
    QCoreApplication::processEvents();
    const QPoint top(5, 2);
    const int first = w->ListView1->indexAt(top).row() + 1;
    ASSERT_FALSE(fullyVisible(first - 1));
    press(first + 1);
    send(QEvent::MouseMove, top, Qt::LeftButton);
    EXPECT_TRUE(fullyVisible(first - 1));
}

}  // namespace
