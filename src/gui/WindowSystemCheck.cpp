// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowSystemCheck.h"

namespace {

// The value after the last "-NAME" or "--NAME" of the arguments; null when there is none.
QString lastOptionValue(const QStringList& arguments, const QString& name) {
    QString value;
    // The i + 1 bound ignores a name given as the last argument, since it has no value. Each later
    // match overwrites an earlier one, so the last one wins.
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u'-' + name || argument == QStringLiteral("--") + name) {
            value = arguments[i + 1];
        }
    }
    return value;
}

bool platformFindsItsDisplay(const QString& platform, bool hasX11, bool hasWayland) {
    // Only the part before ':' names the platform, so "xcb:opts" is checked as "xcb".
    const QString name = platform.section(u':', 0, 0).trimmed();
    if (name == QStringLiteral("xcb")) {
        return hasX11;
    }
    if (name.startsWith(QStringLiteral("wayland"))) {
        return hasWayland;
    }
    // Any other non-empty name needs no display. An empty name, as in ":opts", finds none.
    return !name.isEmpty();
}

}  // namespace

bool windowSystemAvailable(const QStringList& arguments, const QProcessEnvironment& env) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(arguments);
    Q_UNUSED(env);
    return true;
#else
    // X11 counts as present with a non-empty DISPLAY or a non-empty "-display" argument.
    const bool hasX11 = !env.value(QStringLiteral("DISPLAY")).isEmpty() ||
                        !lastOptionValue(arguments, QStringLiteral("display")).isEmpty();
    const bool hasWayland = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    QString platforms = lastOptionValue(arguments, QStringLiteral("platform"));
    // An explicit empty "-platform" value is not null, so it overrides QT_QPA_PLATFORM and then
    // falls to the either-display rule below.
    if (platforms.isNull()) {
        platforms = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    }
    if (platforms.trimmed().isEmpty()) {
        return hasX11 || hasWayland;
    }
    // Tried in turn: "wayland;xcb" with only DISPLAY set fails on wayland and succeeds on xcb.
    for (const QString& platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        if (platformFindsItsDisplay(platform, hasX11, hasWayland)) {
            return true;
        }
    }
    return false;
#endif
}

QString noWindowSystemMessage() {
    return QStringLiteral("no display: use --convert to convert without a window");
}
