// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileReplace.h"

#include <QDir>

#include <windows.h>

Outcome<void> moveFile(const QString& from, const QString& to, bool replace) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (::MoveFileExW(source.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        return {};
    }
    // ERROR_ALREADY_EXISTS or ERROR_FILE_EXISTS without `replace`: the name is taken.
    SystemFailure failure = failureFromWindowsError(::GetLastError());
    if (replace && failure.code == SystemError::AlreadyExists) {
        failure.code = SystemError::Other;  // a folder of that name, which is never replaced
    }
    return failure;
}

bool isWriteProtected(const QString& path) {
    const DWORD word = ::GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str());
    return word != INVALID_FILE_ATTRIBUTES && (word & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (word & FILE_ATTRIBUTE_READONLY) != 0;
}
