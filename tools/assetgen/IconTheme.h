// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The program's icon laid out as a freedesktop icon theme folder ("hicolor"):
// <N>x<N>/apps/<name>.png for each size below and scalable/apps/<name>.svg, all drawn by
// the same code as the icon the window shows.

// The pixel sizes written as PNG images.
QList<int> iconThemeSizes();

// Writes the images under `themeFolder`; false with `error` set when a file cannot be
// written.
bool writeIconTheme(const QString& themeFolder, const QString& name, QString* error);
