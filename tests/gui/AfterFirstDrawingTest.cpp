// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up work that waits for the window's first drawing: after the first paint of a shown
// window, from the event loop for a window never shown, once, and never after its owner.

#include "gui/AfterFirstDrawing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the paint events that reach the window it is installed on. Returning false passes each
// event on, so the window still paints.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

}  // namespace

TEST(AfterFirstDrawing, ShownWindowRunsTheWorkOnceAfterItsFirstPaint) {
    QWidget window;
    PaintCounter counter;
    window.installEventFilter(&counter);
    int runs = 0;
    int paintsBeforeWork = -1;
    // The task is made with new and not kept, since the hidden-window test shows it deletes itself
    // after its work.
    new AfterFirstDrawing(&window, &window, [&] {
        ++runs;
        // Reading the count inside the work proves the order: at least one paint must already have
        // happened.
        paintsBeforeWork = counter.paints;
    });
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GE(paintsBeforeWork, 1) << "the work ran before the window was drawn";

    // A forced repaint afterwards must not run the work a second time.
    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstDrawing, HiddenWindowRunsTheWorkFromTheEventLoop) {
    QWidget window;
    int runs = 0;
    QPointer<AfterFirstDrawing> task = new AfterFirstDrawing(&window, &window, [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "not while the start-up still runs";

    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    // processEvents does not run deferred deletes here, so they are sent by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(task.isNull()) << "the task goes once its work is done";
}

TEST(AfterFirstDrawing, WorkOfADeletedOwnerNeverRuns) {
    QWidget window;
    auto* owner = new QObject;
    int runs = 0;
    new AfterFirstDrawing(owner, &window, [&] { ++runs; });
    // The owner goes before the window is shown; two rounds of events give any posted work the
    // chance to run.
    delete owner;
    window.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
