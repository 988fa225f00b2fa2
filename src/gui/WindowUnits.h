// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// Units and codes of the original Windows program, mapped once for Qt.

// Positions and sizes are kept in twips; at 96 dots per inch one pixel is 15 twips.
constexpr int twipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

// Window pointer values.
namespace Pointer {
constexpr int Default = 0;
constexpr int Hourglass = 11;
constexpr int Custom = 99;
}  // namespace Pointer
