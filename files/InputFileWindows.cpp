// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputFile.h"

#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>

// Files are opened by their wide path, shared for reading, writing and deleting (another program
// may replace the file meanwhile; this one keeps reading what it opened). Only files on a disk
// are read: a folder, a device (NUL, CON, COM1) or a pipe is refused.
InputFile::InputFile(const std::string& path)
{
    const std::wstring wide = windowsfile::widePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw FileReadError(FileReadError::Kind::notRegular, "it is not a regular file");
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw FileReadError(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileReadError::Kind::missing
                                                                                           : FileReadError::Kind::unreadable,
                            windowsfile::errorText(error));
    }
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        throw FileReadError(FileReadError::Kind::notRegular, "it is not a regular file");
    }
    if (!GetFileSizeEx(handle, &size)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw FileReadError(FileReadError::Kind::unreadable, windowsfile::errorText(error));
    }
    // Kernel handles fit in 32 bits on every Windows, so the handle takes the descriptor's place.
    fd_ = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

InputFile::~InputFile()
{
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd_)));
}

std::size_t InputFile::readSomeAt(std::uint64_t offset, void* out, std::size_t count) const
{
    auto* to = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < count) {
        // Positional reads, as pread: the offset travels in the OVERLAPPED structure.
        OVERLAPPED at{};
        const std::uint64_t where = offset + done;
        at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        if (!ReadFile(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd_)), to + done, chunk, &got, &at)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            throw FileReadError(FileReadError::Kind::unreadable, windowsfile::errorText(error));
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}
