// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileReplace.h"

#include <QDir>

#include <windows.h>

MoveOutcome moveFile(const QString& from, const QString& to, bool replace, QString* reason) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (::MoveFileExW(source.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        return MoveOutcome::Moved;
    }
    const DWORD error = ::GetLastError();
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
        return MoveOutcome::NameTaken;
    }
    if (reason) {
        wchar_t* text = nullptr;
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                             FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        *reason = text ? QString::fromWCharArray(text).trimmed() : QString::number(error);
        ::LocalFree(text);
    }
    return MoveOutcome::Failed;
}

bool isWriteProtected(const QString& path) {
    const DWORD word = ::GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str());
    return word != INVALID_FILE_ATTRIBUTES && (word & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (word & FILE_ATTRIBUTE_READONLY) != 0;
}
