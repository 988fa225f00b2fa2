// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessControl.h"

#include <QProcess>

#include <windows.h>

// Adds CREATE_NO_WINDOW to the creation flags; it takes effect only for processes started after
// this call.
void prepareConverterProcess(QProcess& process) {
    process.setCreateProcessArgumentsModifier(
        // No console window for the converter.
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
}

// Both group calls do nothing on this system.
void askProcessGroupToEnd(qint64 /*pid*/) {}

void killProcessGroup(qint64 /*pid*/) {}

// A pid of 0 or less is never running. An access-denied open still means the process exists, so it
// counts as running; otherwise the process runs while its exit code reads STILL_ACTIVE.
bool isProcessRunning(qint64 pid) {
    if (pid <= 0) {
        return false;
    }
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) {
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

QString descriptorShortage() {
    return QString();
}

bool systemOffersLargePages() {
    return false;
}
