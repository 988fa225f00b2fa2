// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SignalClose.h"

#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <QWidget>

void closeOnStopSignal(QWidget& window, StopSignals& stopSignals) {
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &window, [&window] {
        window.close();
        QCoreApplication::quit();
    });
}
