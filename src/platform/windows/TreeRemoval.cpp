// SPDX-License-Identifier: GPL-3.0-or-later
// Windows keeps a temp folder per user, so the owner and volume checks of the Linux version
// are left out here. What stays is the part that guards against links: a reparse point
// (symbolic link, junction, mount point) is never entered nor removed, and only plain
// files and folders are deleted.
#include "platform/TreeRemoval.h"

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace tree_removal {
namespace {

std::wstring nativePath(const QString& path) {
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
}

bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

void noteFailure(Removal& result, DWORD error) {
    ++result.failedEntries;
    if (!result.firstFailure) {
        result.firstFailure = failureFromWindowsError(error);
    }
}

// Removes what may be removed below the folder; true when it is empty afterwards.
bool emptyFolder(const std::wstring& folder, const QString& relative, const StepHook& hook,
                 Removal& result) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        noteFailure(result, ::GetLastError());
        return false;
    }
    struct Found {
        std::wstring name;
        DWORD attributes;
    };
    std::vector<Found> names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back({name, entry.dwFileAttributes});
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    if (hook) {
        hook(Step::FolderListed, relative);
    }
    bool empty = true;
    for (const Found& found : names) {
        const std::wstring path = folder + L"\\" + found.name;
        const QString entryPath = relative + QLatin1Char('/') + QString::fromStdWString(found.name);
        // Asked again: the listing may be old by now.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            ++result.skippedEntries;
            empty = false;
            continue;
        }
        if (hook) {
            hook(Step::EntryChecked, entryPath);
        }
        const bool isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
        if (isFolder && !emptyFolder(path, entryPath, hook, result)) {
            empty = false;
            continue;
        }
        // RemoveDirectoryW removes a junction put in the folder's place as a link; it
        // never deletes what the junction points to.
        if (isFolder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str())) {
            ++result.removedEntries;
        } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
            noteFailure(result, ::GetLastError());
            empty = false;
        }
    }
    return empty;
}

// The entry's attributes; false when there is no entry (the caller's verdict is then
// Missing) or the system refused to tell (`failure` says why).
bool lookUp(const std::wstring& path, DWORD* attributes, std::optional<SystemFailure>* failure) {
    *attributes = ::GetFileAttributesW(path.c_str());
    if (*attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            *failure = failureFromWindowsError(error);
        }
        return false;
    }
    return true;
}

Removal withVerdict(Verdict verdict) {
    Removal removal;
    removal.verdict = verdict;
    return removal;
}

}  // namespace

Outcome<Removal> removeOwnedFile(const QString& folder, const QString& name) {
    if (!isPlainName(name)) {
        return failureFromWindowsError(ERROR_INVALID_NAME);
    }
    const std::wstring path = nativePath(folder) + L"\\" + name.toStdWString();
    DWORD attributes = 0;
    std::optional<SystemFailure> failure;
    if (!lookUp(path, &attributes, &failure)) {
        return failure ? Outcome<Removal>(*failure) : withVerdict(Verdict::Missing);
    }
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        return withVerdict(Verdict::NotPlain);
    }
    if (!::DeleteFileW(path.c_str())) {
        return failureFromWindowsError(::GetLastError());
    }
    Removal removal;
    removal.removedEntries = 1;
    return removal;
}

Outcome<Removal> removeOwnedTree(const QString& parent, const QString& name, const StepHook& hook) {
    if (!isPlainName(name)) {
        return failureFromWindowsError(ERROR_INVALID_NAME);
    }
    const std::wstring path = nativePath(parent) + L"\\" + name.toStdWString();
    DWORD attributes = 0;
    std::optional<SystemFailure> failure;
    if (!lookUp(path, &attributes, &failure)) {
        return failure ? Outcome<Removal>(*failure) : withVerdict(Verdict::Missing);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return withVerdict(Verdict::NotPlain);
    }
    if (hook) {
        hook(Step::EntryChecked, name);
    }
    Removal removal;
    if (!emptyFolder(path, name, hook, removal)) {
        removal.verdict = Verdict::Incomplete;
        return removal;
    }
    if (::RemoveDirectoryW(path.c_str())) {
        ++removal.removedEntries;
    } else {
        noteFailure(removal, ::GetLastError());
        removal.verdict = Verdict::Incomplete;
    }
    return removal;
}

}  // namespace tree_removal
