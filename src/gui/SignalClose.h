// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class StopSignals;

// Ends the program on SIGTERM, SIGINT or SIGHUP as closing the window does: the window is
// closed, which stops a run in progress with its converter and removes its unfinished
// output, and every event loop ends, also that of an open message box. From then on no
// dialog waits for an answer: the open ones and any that opens later (a start-up warning
// still to come, before the application's own event loop runs) are rejected as Escape
// would reject them, so that a stop during the start-up is not held up by a warning.
void closeOnStopSignal(QWidget& window, StopSignals& stopSignals);
