// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace fake {

// True while the process exists and has not ended (a zombie waiting to be reaped counts as
// ended). Reads /proc, so it answers for any process, not only our children.
bool processAlive(qint64 pid);

// True while the process exists and has a handler of its own for the signal (the signal
// is in its caught set, SigCgt of /proc/PID/status): a handshake that tells a test the
// program now watches for the signal.
bool processCatches(qint64 pid, int signalNumber);

// Runs a tool (never through a shell) and tells whether it ended by itself with status 0
// within 30 s.
bool runTool(const QString& program, const QStringList& arguments);

}  // namespace fake
