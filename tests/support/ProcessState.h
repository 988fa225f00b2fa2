// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace fake {

// True while the process exists and has not ended (a zombie waiting to be reaped counts as
// ended). Reads /proc, so it answers for any process, not only our children.
bool processAlive(qint64 pid);

}  // namespace fake
