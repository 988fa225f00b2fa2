// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled as a part of one layer, with that layer's include root: includes one header
// (PROBE_HEADER), which must be found when it belongs to the layer or one below it, and must
// not be found otherwise.
#include PROBE_HEADER

int layerIncludeProbe() {
    return 0;
}
