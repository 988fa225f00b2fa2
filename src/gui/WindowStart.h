// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class MainWindow;

// Starts the window as the program does: the start-up sequence, the window shown centred,
// and then, once the event loop runs, the paths given on the command line ("Open With"
// from a file manager) added to the list exactly as a drop of the same paths adds them, in
// the order given. Relative paths are taken from the current folder. Unlike a drop, a path
// that leads to nothing is named in one warning with its reason (see addStartPaths).
void startWindow(MainWindow& window, const QStringList& paths);

// The arguments without the window system's own options, taken out as QApplication takes
// them out (with one or two dashes, with their values): "-platform NAME", "-style NAME" or
// "-style=NAME", "-reverse", X11's "-display NAME" and the like. It lets the window's
// command line be checked before any application object exists, so that a usage error
// needs no display.
QStringList withoutToolkitOptions(const QStringList& arguments);

// Names the application to the window system as its desktop entry is named: the desktop
// file name (Wayland's application id) and, unless RESOURCE_NAME is set already, the X11
// instance name that the entry's StartupWMClass matches. Called before the window shows.
void setWindowIdentity();

// The paths as a drop would deliver them: absolute ones unchanged, relative ones made
// absolute from the current folder, without "." and ".." parts.
QStringList droppedForm(const QStringList& paths);
