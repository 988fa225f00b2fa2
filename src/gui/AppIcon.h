// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

class QPainter;

// The program's icon: a document page with a folded corner and a teal "Dj" badge, drawn
// in code. Needs a running QGuiApplication.
QIcon drawApplicationIcon();

// Paints the icon into the square (0, 0, size, size) of the painter's device; below 64
// pixels a simpler drawing with thicker lines. Works on any paint device (image, SVG).
void paintApplicationIcon(QPainter& painter, int size);

// One image of the icon, size x size pixels, transparent around the drawing.
QImage drawApplicationIconImage(int size);

// The sizes the icon holds: 256, 128, 48 and 32 pixels.
QList<int> applicationIconSizes();
