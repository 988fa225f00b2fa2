// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Whether the window can open at all. Qt's platform plugins for X11 and Wayland end the
// program (abort, exit status 134) when they find no display server, before any code of
// ours could say why; so the window is never started where they would not find one (an
// ssh session without forwarding, a cluster node), and the program says so instead.
//
// The platform is the one Qt would take: the last "-platform NAME" (or "--platform") of
// the arguments (argv[1] on, as Qt reads them: everywhere, also after "--"), otherwise
// QT_QPA_PLATFORM. A list ("wayland;xcb") is tried in turn, as Qt tries it, and ":options"
// after a name do not count. X11 ("xcb") needs DISPLAY or a "-display NAME" argument, and
// Wayland ("wayland", "wayland-egl" and the like) WAYLAND_DISPLAY; every other platform
// ("offscreen", "minimal", "vnc", "eglfs", ...) needs no display server. Without any
// platform named, Qt picks X11 or Wayland: either display will do. On Windows and macOS the
// system's own window system is always there.
bool windowSystemAvailable(const QStringList& arguments, const QProcessEnvironment& env);

// What the program says (as a usage error, exit status 2) when there is none.
QString noWindowSystemMessage();
