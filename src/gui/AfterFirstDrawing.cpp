// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AfterFirstDrawing.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

namespace {

// The events of AfterFirstDrawing: a look whether the window is hidden, and the work.
const QEvent::Type kCheckWindow = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kRunWork = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

AfterFirstDrawing::AfterFirstDrawing(QObject* owner, QWidget* window, std::function<void()> work)
    : QObject(owner), window_(window), work_(std::move(work)) {
    window_->installEventFilter(this);
    post(kCheckWindow);
}

void AfterFirstDrawing::post(QEvent::Type type) {
    QCoreApplication::postEvent(this, new QEvent(type), Qt::LowEventPriority);
}

bool AfterFirstDrawing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Paint && work_) {
        window_->removeEventFilter(this);
        post(kRunWork);
    }
    return false;
}

bool AfterFirstDrawing::event(QEvent* event) {
    if (event->type() != kRunWork && event->type() != kCheckWindow) {
        return QObject::event(event);
    }
    // A shown window that has not been drawn yet: its first Paint posts the work.
    if (event->type() == kCheckWindow && window_->isVisible()) {
        return true;
    }
    if (work_) {
        window_->removeEventFilter(this);
        const std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }
    return true;
}
