// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

class QWidget;

// Runs `work` once from the event loop, after the window's first drawing: when the window
// is first painted, behind the events posted meanwhile at normal priority; or, when the
// window is hidden once the event loop gets to it (it was never shown), then. Never if the
// owner is deleted first. For work of the start-up that the window need not wait for.
class AfterFirstDrawing : public QObject {
public:
    AfterFirstDrawing(QObject* owner, QWidget* window, std::function<void()> work);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void post(QEvent::Type type);

    QWidget* window_;
    std::function<void()> work_;
};
