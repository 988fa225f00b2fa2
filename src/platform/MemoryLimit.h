// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Limits the address space of this process to `bytes` (RLIMIT_AS on Unix), so that an
// allocation beyond it fails instead of taking the machine's memory. Meant for a helper
// process that reads untrusted documents; never for the program's own process. False
// where the system offers no such limit or refuses it.
bool limitAddressSpace(qint64 bytes);
