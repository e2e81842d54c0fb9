// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeOutput.h"

#include "SafeOutputSystem.h"
#include "WindowsFile.h"
#include "WriterLock.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The Windows half of the safe-output service. The temporary file beside the target is created
// shared with no one (FileIoWindows.cpp), so that while its writer works no other program (and
// no other writer's sweep) can open, delete or rename it; it is renamed over the target through
// that same handle, written through to the device, and deleted through it when the write fails.
// A writer that is gone has closed its handle, so its leftover can be deleted: that is how the
// sweep tells one. Windows has no symbolic links in a user's way, no file permissions to carry
// over (the new file takes its folder's) and no file-size signal.
namespace {

// Where a path's file name starts: after its last separator ('/', '\\' or a drive's ':').
std::size_t nameStart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? 0 : slash + 1;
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

namespace safeoutput {

TargetCheck checkTarget(const std::string& path)
{
    TargetCheck check;
    check.target = path;
    const std::wstring wideTarget = windowsfile::widePath(path);
    switch (whatIsAt(wideTarget)) {
    case Found::folder:
        check.refusal = "it is a folder, not a file";
        return check;
    case Found::device:
        check.refusal = "it is a device, not a regular file";
        return check;
    case Found::file:
        check.replaced.exists = true;
        if ((GetFileAttributesW(wideTarget.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) {
            check.error = ERROR_FILE_READ_ONLY;
            return check;
        }
        break;
    case Found::nothing:
        break;
    }
    check.directory = path.substr(0, nameStart(path));
    check.name = path.substr(nameStart(path));
    if (check.name.empty())
        check.refusal = "it is a folder, not a file";
    return check;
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

// The share mode of its creation is the writer's hold: nothing to take, and nothing can have
// removed the file since.
bool holdTemporary(FileHandle, const std::string&)
{
    return true;
}

// The new file takes its folder's permissions.
void keepFromReplaced(FileHandle, const Replaced&) {}

} // namespace safeoutput

// Windows has no symbolic links in a user's way: the target is the path.
int resolveOutputTarget(const std::string& path, std::string& target)
{
    target = path;
    return 0;
}

// Windows has no file-size limit signal.
void ignoreFileSizeLimitSignal() {}
