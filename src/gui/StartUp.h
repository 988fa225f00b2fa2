// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppInfo.h"

#include <QString>

// Procedures of the start-up that need no window.

// The title of message and input boxes: the full name cut at its last space, and cut again
// while longer than 40 characters. A name without a space raises failure 5.
QString applicationTitleFrom(const QString& fullName);

// The user's desktop folder when it exists, otherwise the home folder, with a trailing
// separator.
QString desktopFolder();

// True when `path` names an existing, non-hidden file (the optional skin).
bool isUsableSkinFile(const QString& path);

// A whole number from 1 to 100, from a generator seeded with the seconds since midnight.
int drawChanceFromTimeOfDay();

// Our home page, opened at one start in a hundred.
QString homePageAddress();
