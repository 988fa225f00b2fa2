#include "platform/ProcessControl.h"

#include <QProcess>

#include <windows.h>

#include <cerrno>
#include <cstring>

void prepareConverterProcess(QProcess& process) {
    process.setCreateProcessArgumentsModifier(
        // No console window for the converter.
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
}

void askProcessGroupToEnd(qint64 /*pid*/) {}

void killProcessGroup(qint64 /*pid*/) {}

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

bool isResourceShortage(int systemError) {
    return systemError == EMFILE || systemError == ENFILE || systemError == EAGAIN ||
           systemError == ENOMEM;
}

QString systemErrorText(int systemError) {
    return QString::fromLocal8Bit(std::strerror(systemError));
}

int resourceShortageIn(const QString& text) {
    for (int error : {EMFILE, ENFILE, EAGAIN, ENOMEM}) {
        if (text.endsWith(systemErrorText(error))) {
            return error;
        }
    }
    return 0;
}
