// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SignalClose.h"

#include "platform/StopSignals.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace {

// Rejects a dialog as soon as it shows (once its own event loop runs), as Escape would.
class DialogRejecter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// After a stop signal nothing waits for an answer: every open dialog is rejected, and every
// dialog that opens from now on (a start-up warning still to come) as it shows, for as long
// as the window lives.
void rejectEveryDialog(QWidget& window) {
    auto* rejecter = new DialogRejecter(&window);
    qApp->installEventFilter(rejecter);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible()) {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    }
}

}  // namespace

void closeOnStopSignal(QWidget& window, StopSignals& stopSignals) {
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &window, [&window] {
        rejectEveryDialog(window);
        window.close();
        QCoreApplication::quit();
    });
}
