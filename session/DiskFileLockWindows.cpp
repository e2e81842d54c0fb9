// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskFileLock.h"

#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>

// Windows cannot rename a new file over one that is held open, and a save does just that; so the
// lock is taken on a file of its own, named after the Disk file's path, in a folder of the
// temporary folder. LockFileEx locks belong to the open handle and end with the process, as
// flock's do, and a second handle is refused even within one process.
namespace {

// The path as one file has it, whatever its spelling: full, its folder resolved to the folder's
// final path (drive letters, 8.3 names, links), and case-folded as NTFS compares names.
std::wstring canonicalPath(const std::string& utf8)
{
    std::wstring full = windowsfile::widePath(utf8);
    const std::size_t cut = full.find_last_of(L"\\/");
    if (cut != std::wstring::npos) {
        HANDLE folder = CreateFileW(full.substr(0, cut).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder != INVALID_HANDLE_VALUE) {
            wchar_t resolved[32768];
            const DWORD length = GetFinalPathNameByHandleW(folder, resolved, 32768, FILE_NAME_NORMALIZED);
            if (length > 0 && length < 32768)
                full = std::wstring(resolved, length) + full.substr(cut);
            CloseHandle(folder);
        }
    }
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

std::wstring lockFileFor(const std::string& utf8)
{
    // FNV-1a over the UTF-16 units: a short name of fixed length for any path.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const wchar_t c : canonicalPath(utf8)) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 0x100000001b3ULL;
    }
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        return {};
    const std::wstring folder = std::wstring(temp, length) + L"Tabrel Disk locks";
    CreateDirectoryW(folder.c_str(), nullptr);
    wchar_t name[32];
    std::swprintf(name, 32, L"\\%016llx.lock", static_cast<unsigned long long>(hash));
    return folder + name;
}

} // namespace

DiskFileLock::DiskFileLock(const std::string& path, Wait wait, const std::function<void()>& onWait)
{
    const std::wstring lockFile = lockFileFor(path);
    HANDLE handle = lockFile.empty() ? INVALID_HANDLE_VALUE
                                     : CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        locked = true; // nothing to lock on: the load or the save reports what is wrong
        return;
    }
    OVERLAPPED range{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
        if (wait == Wait::no) {
            CloseHandle(handle);
            return;
        }
        if (onWait)
            onWait();
        range = OVERLAPPED{};
        if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range)) {
            CloseHandle(handle);
            return;
        }
    }
    // Windows keeps kernel handles within 32 bits, so the handle fits the descriptor's place.
    fd = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
    locked = true;
}

DiskFileLock::~DiskFileLock()
{
    if (locked && fd != -1) {
        // Closing the handle lets go of its lock.
        CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)));
    }
}
