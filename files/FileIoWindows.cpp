// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows file calls under the safe-output service and the readers, on the program's UTF-8
// paths through the wide functions (WindowsFile.h).
#include "FileIo.h"

#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace fileerror {
const int alreadyExists = ERROR_FILE_EXISTS;
const int noSuchPath = ERROR_PATH_NOT_FOUND;
const int outOfMemory = ERROR_NOT_ENOUGH_MEMORY;
const int noProgress = ERROR_WRITE_FAULT;
bool isAlreadyExists(int error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}
bool isMissing(int error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
} // namespace fileerror

std::string fileErrorText(int error)
{
    return windowsfile::errorText(static_cast<unsigned long>(error));
}

namespace {

HANDLE handleOf(FileHandle file)
{
    return reinterpret_cast<HANDLE>(file);
}

FileHandle fileOf(void* handle)
{
    return reinterpret_cast<FileHandle>(handle);
}

int lastError()
{
    return static_cast<int>(GetLastError());
}

class WindowsFileIo final : public FileIo {
public:
    int createNew(const std::string& path, FileHandle& file) override
    {
        unsigned long error = 0;
        windowsfile::File created = windowsfile::createNew(path, error, true);
        if (!created.isOpen())
            return static_cast<int>(error);
        file = fileOf(created.release());
        return 0;
    }

    int write(FileHandle file, const void* data, std::size_t size, std::size_t& done) override
    {
        // WriteFile takes at most 4 GiB - 1 at a time.
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!WriteFile(handleOf(file), data, chunk, &written, nullptr))
            return lastError();
        done = written;
        return 0;
    }

    int seek(FileHandle file, std::uint64_t offset) override
    {
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(offset);
        return SetFilePointerEx(handleOf(file), to, nullptr, FILE_BEGIN) ? 0 : lastError();
    }

    // Windows' cache writes behind by itself; the flush at the end waits for it.
    void startWriteback(FileHandle, std::uint64_t, std::uint64_t) override {}

    int sync(FileHandle file) override
    {
        return FlushFileBuffers(handleOf(file)) ? 0 : lastError();
    }

    int replace(FileHandle file, const std::string&, const std::string& to) override
    {
        windowsfile::File open(handleOf(file));
        const unsigned long error = windowsfile::replaceWith(open, to);
        open.release(); // still the caller's
        return static_cast<int>(error);
    }

    // A rename through the handle was written through by replace.
    int syncFolder(const std::string&) override { return 0; }

    int close(FileHandle file) override
    {
        return CloseHandle(handleOf(file)) ? 0 : lastError();
    }

    void discard(FileHandle file, const std::string&) override
    {
        windowsfile::File open(handleOf(file));
        windowsfile::deleteOnClose(open);
    }

    // Files are opened by their wide path, shared for reading, writing and deleting (another
    // program may replace the file meanwhile; this one keeps reading what it opened). Only files
    // on a disk are read: a folder, a device (NUL, CON, COM1) or a pipe is refused.
    int openForReading(const std::string& path, FileHandle& file, std::uint64_t& size) override
    {
        const std::wstring wide = windowsfile::widePath(path);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return kNotRegularFile;
        HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return lastError();
        if (GetFileType(handle) != FILE_TYPE_DISK) {
            CloseHandle(handle);
            return kNotRegularFile;
        }
        LARGE_INTEGER length{};
        if (!GetFileSizeEx(handle, &length)) {
            const int error = lastError();
            CloseHandle(handle);
            return error;
        }
        file = fileOf(handle);
        size = static_cast<std::uint64_t>(length.QuadPart);
        return 0;
    }

    int readAt(FileHandle file, std::uint64_t offset, void* out, std::size_t count, std::size_t& done) override
    {
        // Positional reads, as pread: the offset travels in the OVERLAPPED structure.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        done = 0;
        if (!ReadFile(handleOf(file), out, chunk, &got, &at)) {
            const int error = lastError();
            return error == ERROR_HANDLE_EOF ? 0 : error;
        }
        done = got;
        return 0;
    }
};

} // namespace

FileIo& systemFileIo()
{
    static WindowsFileIo io;
    return io;
}
