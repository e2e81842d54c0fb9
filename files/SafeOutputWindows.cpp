// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeOutput.h"

#include "ShownText.h"
#include "TemporaryNames.h"
#include "WindowsFile.h"
#include "WriterLock.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>

// The Windows half of the safe-output service. The temporary file beside the target is created
// shared with no one, so that while its writer works no other program (and no other writer's
// sweep) can open, delete or rename it; it is renamed over the target through that same handle,
// written through to the device, and deleted through it when the write fails. A writer that is
// gone has closed its handle, so its leftover can be deleted: that is how the sweep tells one.
// Windows has no symbolic links in a user's way, no file permissions to carry over (the new file
// takes its folder's) and no file-size signal.
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kDirectWriteSize = 64 * 1024;

// Where a path's file name starts: after its last separator ('/', '\\' or a drive's ':').
std::size_t nameStart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string directoryPart(const std::string& path)
{
    return path.substr(0, nameStart(path));
}

std::string namePart(const std::string& path)
{
    return path.substr(nameStart(path));
}

HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

void sweepLeftovers(const std::string& directory, const std::string& targetName)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(windowsfile::widePath((directory.empty() ? std::string(".\\") : directory) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string entry = windowsfile::utf8FromWide(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isTemporaryNameFor(entry, targetName))
            removeIfAbandoned(directory + entry, false);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// What is at path, when it is there: a regular file, a folder, or a device (NUL, CON, COM1, ...).
enum class Found { nothing, file, folder, device };

Found whatIsAt(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // The reserved device names have no attributes in some folders but still open a device.
        HANDLE probe = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return Found::nothing;
        const DWORD type = GetFileType(probe);
        CloseHandle(probe);
        return type == FILE_TYPE_DISK ? Found::file : Found::device;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Found::folder;
    HANDLE probe = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return Found::file; // held by another program: the rename says so, after the wait
    const DWORD type = GetFileType(probe);
    CloseHandle(probe);
    return type == FILE_TYPE_DISK ? Found::file : Found::device;
}

} // namespace

SafeOutputFile::SafeOutputFile(const std::string& path, std::string failureText)
    : shownPath_(path), failureText_(std::move(failureText))
{
    if (path.empty())
        failErrno(ERROR_PATH_NOT_FOUND);
    target_ = path;
    const std::wstring wideTarget = windowsfile::widePath(target_);
    switch (whatIsAt(wideTarget)) {
    case Found::folder:
        fail("it is a folder, not a file");
    case Found::device:
        fail("it is a device, not a regular file");
    case Found::file:
        if ((GetFileAttributesW(wideTarget.c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
            failErrno(ERROR_FILE_READ_ONLY);
        break;
    case Found::nothing:
        break;
    }

    const std::string directory = directoryPart(target_);
    const std::string targetName = namePart(target_);
    if (targetName.empty())
        fail("it is a folder, not a file");
    sweepLeftovers(directory, targetName);

    std::random_device random;
    unsigned long error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::uint64_t draw = (static_cast<std::uint64_t>(random()) << 32) ^ random();
        const std::string candidate = directory + safeoutput::temporaryName(targetName, draw);
        windowsfile::File file = windowsfile::createNew(candidate, error, true);
        if (!file.isOpen()) {
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            failErrno(static_cast<int>(error));
        }
        // Kernel handles fit in 32 bits on every Windows, so the handle takes the descriptor's place.
        fd_ = static_cast<int>(reinterpret_cast<std::intptr_t>(file.release()));
        temporary_ = candidate;
    }
    if (fd_ < 0)
        failErrno(static_cast<int>(error));
}

SafeOutputFile::~SafeOutputFile()
{
    if (fd_ < 0)
        return;
    windowsfile::File file(handleOf(fd_));
    if (!committed_)
        windowsfile::deleteOnClose(file);
}

void SafeOutputFile::fail(const std::string& reason) const
{
    throw SafeOutputError(failureText_ + " " + shownName(shownPath_) + ": " + reason, reason);
}

void SafeOutputFile::failErrno(int error) const
{
    fail(windowsfile::errorText(static_cast<unsigned long>(error)));
}

// Windows' cache writes behind by itself; the flush at the end waits for it.
void SafeOutputFile::startWriteback() noexcept {}

namespace {

bool writeThrough(int fd, const std::uint8_t* data, std::size_t size, int& error) noexcept
{
    windowsfile::File file(handleOf(fd));
    const unsigned long result = file.writeAll({data, size});
    file.release();
    if (result != 0)
        error = static_cast<int>(result);
    return result == 0;
}

} // namespace

bool SafeOutputFile::flushBuffer() noexcept
{
    if (buffered_ == 0)
        return true;
    const bool ok = writeThrough(fd_, buffer_.get(), buffered_, error_);
    buffered_ = 0;
    return ok;
}

bool SafeOutputFile::tryWrite(const void* data, std::size_t size) noexcept
{
    if (error_ != 0 || fd_ < 0)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size >= kDirectWriteSize) {
        // Large pieces (sample data) go straight to the file, behind what is gathered.
        if (!flushBuffer() || !writeThrough(fd_, bytes, size, error_))
            return false;
    } else {
        if (!buffer_) {
            buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
            if (!buffer_) {
                error_ = ERROR_NOT_ENOUGH_MEMORY;
                return false;
            }
        }
        if (buffered_ + size > kBufferSize && !flushBuffer())
            return false;
        std::memcpy(buffer_.get() + buffered_, bytes, size);
        buffered_ += size;
    }
    position_ += size;
    return true;
}

void SafeOutputFile::write(const void* data, std::size_t size)
{
    if (!tryWrite(data, size))
        failErrno(error_);
}

void SafeOutputFile::seek(std::uint64_t offset)
{
    if (!trySeek(offset))
        failErrno(error_);
}

bool SafeOutputFile::trySeek(std::uint64_t offset) noexcept
{
    if (error_ != 0 || fd_ < 0 || !flushBuffer())
        return false;
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handleOf(fd_), to, nullptr, FILE_BEGIN)) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    position_ = offset;
    return true;
}

void SafeOutputFile::commit()
{
    if (committed_)
        return;
    if (error_ != 0 || !flushBuffer())
        failErrno(error_);
    windowsfile::File file(handleOf(fd_));
    unsigned long error = file.flush();
    if (error == 0)
        error = windowsfile::replaceWith(file, target_);
    if (error != 0) {
        file.release(); // the destructor deletes it
        failErrno(static_cast<int>(error));
    }
    committed_ = true;
    file.close();
    fd_ = -1;
}

// Windows has no symbolic links in a user's way: the target is the path.
int resolveOutputTarget(const std::string& path, std::string& target)
{
    target = path;
    return 0;
}

// Windows has no file-size limit signal.
void ignoreFileSizeLimitSignal() {}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SafeOutputFile file(path);
    file.write(bytes);
    file.commit();
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    writeFileAtomically(path, std::span<const std::uint8_t>(bytes));
}
