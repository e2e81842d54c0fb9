// SPDX-License-Identifier: GPL-3.0-or-later
#include "WriterLock.h"

#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// On Windows a writer holds its temporary file or folder open without letting anyone delete it
// (share mode without FILE_SHARE_DELETE); the system closes the handle when the writer ends,
// however it ends. So an entry that can be opened for deleting belongs to a writer that is gone.
// Links (reparse points) are never followed nor removed.
namespace {

bool isPlainEntry(DWORD attributes, bool folder)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0
        && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

} // namespace

bool removeIfAbandoned(const std::string& path, bool folder)
{
    const std::wstring wide = windowsfile::widePath(path);
    if (!isPlainEntry(GetFileAttributesW(wide.c_str()), folder))
        return false;
    if (!folder)
        return DeleteFileW(wide.c_str()) != 0; // refused while its writer holds it
    // A folder: first make sure no writer holds it, then remove the plain files in it.
    HANDLE probe = CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(probe);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (isPlainEntry(found.dwFileAttributes, false))
                DeleteFileW((wide + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(wide.c_str()) != 0;
}
