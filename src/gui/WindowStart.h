// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class MainWindow;

// Starts the window as the program does: the start-up sequence, the window shown centred,
// and then, once the event loop runs, the paths given on the command line ("Open With"
// from a file manager) added to the list exactly as a drop of the same paths adds them, in
// the order given. Relative paths are taken from the current folder.
void startWindow(MainWindow& window, const QStringList& paths);

// The paths as a drop would deliver them: absolute ones unchanged, relative ones made
// absolute from the current folder, without "." and ".." parts.
QStringList droppedForm(const QStringList& paths);
