// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowStart.h"

#include "core/AppInfo.h"
#include "gui/MainWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

namespace {

// Options of Qt's application objects and its X11 platform: those that take a value (as
// the next argument, or after "=" where Qt allows it) and those that stand alone.
const QStringList kToolkitOptionsWithValue =
    QStringLiteral(
        "platform platformpluginpath platformtheme plugin qwindowgeometry qwindowicon "
        "qwindowtitle session style stylesheet display geometry title icon name "
        "visual cmap qmljsdebugger")
        .split(u' ');
const QStringList kToolkitOptionsWithEquals =
    QStringLiteral("style stylesheet qmljsdebugger").split(u' ');
const QStringList kToolkitFlags =
    QStringLiteral("reverse widgetcount testability nograb dograb sync qdebug qdevel").split(u' ');

}  // namespace

QStringList withoutToolkitOptions(const QStringList& arguments) {
    QStringList result;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(u'-') || argument == QStringLiteral("-") ||
            argument.startsWith(QStringLiteral("---"))) {
            result << argument;
            continue;
        }
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (kToolkitFlags.contains(name)) {
            continue;
        }
        if (kToolkitOptionsWithValue.contains(name)) {
            ++i;  // its value, when there is one
            continue;
        }
        const int equals = name.indexOf(u'=');
        if (equals > 0 && kToolkitOptionsWithEquals.contains(name.left(equals))) {
            continue;
        }
        result << argument;
    }
    return result;
}

void setWindowIdentity() {
    QGuiApplication::setDesktopFileName(desktopEntryId());
    if (!qEnvironmentVariableIsSet("RESOURCE_NAME")) {
        qputenv("RESOURCE_NAME", desktopEntryId().toUtf8());
    }
}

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
    QTimer::singleShot(0, &window, [&window, dropped] { window.addStartPaths(dropped); });
}
