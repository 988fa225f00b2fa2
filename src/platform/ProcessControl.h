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

// The memory settings of the C library to hand to a converter, given those it would inherit
// (GLIBC_TUNABLES; empty when unset): on Linux the inherited ones plus
// "glibc.malloc.hugetlb=1", unless they already choose that setting. pdf2djvu clears a
// bitmap of tens of megabytes for every page and starts a helper program for it several
// times a page, so each page touches its memory afresh, one small memory page at a time;
// with large pages the same conversion takes a third to a half of the time and gives the
// same pages. Elsewhere the inherited value, unchanged.
QString converterMemoryTunables(const QString& inherited);

// True when the C library settings `tunables` choose large memory pages
// ("glibc.malloc.hugetlb" set to 1 or 2; the last one named counts).
bool tunablesChooseLargePages(const QString& tunables);

// True when a converter started now gets large memory pages: the system offers them (on
// Linux, transparent huge pages set to "always" or "madvise") and the settings it is handed
// (converterMemoryTunables() of this program's own) choose them. False elsewhere.
bool converterGetsLargePages();
