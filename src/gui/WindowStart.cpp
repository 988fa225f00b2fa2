// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowStart.h"

#include "gui/MainWindow.h"

#include <QDir>
#include <QTimer>

QStringList droppedForm(const QStringList& paths) {
    QStringList result;
    const QDir current = QDir::current();
    for (const QString& path : paths) {
        result << (QDir::isAbsolutePath(path) ? path
                                              : QDir::cleanPath(current.absoluteFilePath(path)));
    }
    return result;
}

void startWindow(MainWindow& window, const QStringList& paths) {
    // Taken now: the current folder may change before the event loop runs.
    const QStringList dropped = droppedForm(paths);
    window.runStartUp();
    window.showCentred();
    if (dropped.isEmpty()) {
        return;
    }
    QTimer::singleShot(0, &window, [&window, dropped] { window.addDroppedPaths(dropped); });
}
