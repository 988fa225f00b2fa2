// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// Units and codes of the original Windows program, mapped once for Qt.

// Positions and sizes are kept in twips; at 96 dots per inch one pixel is 15 twips.
constexpr int twipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

// The window's mouse pointer, with the values of the original window: the arrow, the
// hourglass and the hand image.
enum class Pointer { Default = 0, Hourglass = 11, Hand = 99 };
