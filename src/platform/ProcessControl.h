// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemFailure.h"  // systemErrorText()

#include <QString>
#include <QtGlobal>

class QProcess;

// What the converter processes need from the operating system.

// Sets the process up before it starts: it gets a process group of its own, so that a stop
// also reaches the helper programs it starts, and on Linux it is ended (SIGKILL) when this
// program ends in any way, SIGKILL included.
void prepareConverterProcess(QProcess& process);

// Asks the process group led by `pid` to end (SIGTERM), or ends it at once (SIGKILL).
// Windows has no process groups; there the caller ends the process itself.
void askProcessGroupToEnd(qint64 pid);
void killProcessGroup(qint64 pid);

// True while a process with this id exists, whoever owns it.
bool isProcessRunning(qint64 pid);

// The system's reason when this program has too few free file descriptors left to start a
// converter (about eight are in use for a moment while one starts), such as "Too many open
// files"; empty when there are enough.
QString descriptorShortage();

// True when a failure number of the system (errno) means a resource that is short for the
// moment: file descriptors, processes or memory. A start that failed for such a reason may
// succeed once a running converter has ended.
bool isResourceShortage(int systemError);

// The failure number whose text `text` ends with, among those isResourceShortage() accepts;
// 0 when none.
int resourceShortageIn(const QString& text);

// True when the system offers large memory pages to programs that ask for them (on Linux,
// transparent huge pages set to "always" or "madvise"). False elsewhere.
bool systemOffersLargePages();
