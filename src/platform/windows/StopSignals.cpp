// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StopSignals.h"

StopSignals::StopSignals(QObject* parent) : QObject(parent) {}
StopSignals::~StopSignals() = default;
// Always reports zero: this build never counts a stop signal.
int StopSignals::received() {
    return 0;
}
void StopSignals::readPipe() {}
