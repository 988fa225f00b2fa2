// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class StopSignals;

// Ends the program on SIGTERM, SIGINT or SIGHUP as closing the window does: the window is
// closed, which stops a run in progress with its converter and removes its unfinished
// output, and every event loop ends, also that of an open message box.
void closeOnStopSignal(QWidget& window, StopSignals& stopSignals);
