#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The program's icon: a document page with a folded corner and a teal "Dj" badge, drawn
// in code. Needs a running QGuiApplication.
QIcon drawApplicationIcon();

// One image of the icon, size x size pixels, transparent around the drawing.
QImage drawApplicationIconImage(int size);

// The sizes the icon holds: 256, 128, 48 and 32 pixels.
QList<int> applicationIconSizes();
