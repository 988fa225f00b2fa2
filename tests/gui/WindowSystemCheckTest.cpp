// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the window may start: the platform Qt would take (the last -platform argument,
// else QT_QPA_PLATFORM) finds its display, or needs none.

#include "gui/WindowSystemCheck.h"

#include <gtest/gtest.h>

namespace {

QProcessEnvironment environment(const QStringList& assignments) {
    QProcessEnvironment env;
    for (const QString& assignment : assignments) {
        env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    }
    return env;
}

}  // namespace

TEST(WindowSystemCheck, ThePlatformQtWouldTakeFindsItsDisplayOrNeedsNone) {
    struct Case {
        QStringList arguments;
        QStringList environment;
        bool available;
    };
    const QList<Case> cases = {
        // Qt picks X11 or Wayland: either display will do.
        {{}, {}, false},
        {{"a.pdf"}, {"DISPLAY="}, false},
        {{}, {"DISPLAY=:0"}, true},
        {{}, {"WAYLAND_DISPLAY=wayland-0"}, true},
        {{"-display", ":1"}, {}, true},
        // A platform that needs no display server.
        {{}, {"QT_QPA_PLATFORM=offscreen"}, true},
        {{}, {"QT_QPA_PLATFORM=minimal:enable_fonts"}, true},
        {{"-platform", "offscreen"}, {}, true},
        {{"--platform", "vnc"}, {}, true},
        // X11 and Wayland named: only with their own display.
        {{}, {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"}, false},
        {{}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:0"}, true},
        {{}, {"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"}, false},
        {{}, {"QT_QPA_PLATFORM=wayland-egl", "WAYLAND_DISPLAY=w"}, true},
        {{}, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"}, true},
        {{}, {"QT_QPA_PLATFORM=wayland;xcb"}, false},
        // The argument wins over the environment, the last argument over earlier ones; Qt
        // reads it also after "--".
        {{"-platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, false},
        {{"-platform", "xcb", "-platform", "offscreen"}, {}, true},
        {{"--", "-platform", "offscreen"}, {}, true},
        // An empty platform is Qt's default; a trailing option without a value is none.
        {{}, {"QT_QPA_PLATFORM="}, false},
        {{"a.pdf", "-platform"}, {"QT_QPA_PLATFORM=offscreen"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowSystemAvailable(c.arguments, environment(c.environment)), c.available)
            << c.arguments.join(u' ').toStdString() << " / "
            << c.environment.join(u' ').toStdString();
    }
}
