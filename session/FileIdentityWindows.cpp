// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"

#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The C runtime's stat has no inode on Windows and its times are whole seconds, which would miss
// a file replaced within the second it was read; the file's own index and its 100 ns write time
// tell every replacement.
std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    HANDLE file = CreateFileW(windowsfile::widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const std::uint64_t ticks = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32)
                                | info.ftLastWriteTime.dwLowDateTime;
    identity.modifiedSeconds = static_cast<std::int64_t>(ticks / 10000000);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(ticks % 10000000) * 100;
    return identity;
}
