// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace windowsfile {

// Wraps the Win32 file calls behind UTF-8 names, with failures passed back as Windows error codes
// where 0 means success. Names go through widePath before they reach the system, and File owns one
// handle that it closes when destroyed. A replacement runs from createNew with deletable set,
// through writeAll and flush, to replaceWith, which renames by the open handle; deleteOnClose is
// the way out when the write is given up. Both of those last steps work on the handle, so it must
// stay open until then.
std::wstring wideFromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    // The strict flag makes malformed UTF-8 return 0 instead of substituting characters, and that
    // 0 selects the ANSI code page below.
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0) {
        codePage = CP_ACP;
        length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    // Code page and flags must match the call that measured the length, or the text may not fit
    // the buffer.
    MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring widePath(const std::string& utf8Path)
{
    const std::wstring wide = wideFromUtf8(utf8Path);
    if (wide.empty() || wide.starts_with(L"\\\\?\\"))
        return wide;
    // With no buffer the result counts the terminating null; the second call, on success, returns
    // the length without it. A second result of at least needed means the path no longer fits, for
    // example after the current directory changed, and the name is used as given.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return wide;
    full.resize(length);
    // MAX_PATH (260) counts the terminator, so a path of 259 characters stays plain and one of 260
    // gets the prefix.
    if (full.size() < MAX_PATH)
        return full;
    // A share path swaps its two leading backslashes for the UNC form: \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Access denied counts as passing too, so replaceWith first asks reasonForDenial, which turns a
// read-only target into an error that ends the retries at once.
bool isTransientLock(unsigned long error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

std::string errorText(unsigned long error)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return "The file is open in another program. Close it there and try again";
    if (error == ERROR_FILE_READ_ONLY)
        return "The file is read-only";
    wchar_t* buffer = nullptr;
    // The system allocates the text, hence the LocalFree below. Inserts are ignored because no
    // arguments are supplied for messages with placeholders.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? utf8FromWide(std::wstring_view(buffer, length)) : std::string();
    if (buffer != nullptr)
        LocalFree(buffer);
    // System messages end in a full stop and a line break, which would break up the one-line
    // message callers build around this text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "Windows error " + std::to_string(error);
    return text;
}

File::File(File&& other) noexcept : handle_(other.handle_)
{
    // The source must give up the handle, or both destructors would close it.
    other.handle_ = nullptr;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

File::~File()
{
    close();
}

bool File::isOpen() const
{
    return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
}

unsigned long File::writeAll(std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        // WriteFile takes at most 4 GiB - 1 at a time.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(handle_, bytes.data() + written, chunk, &done, nullptr))
            return GetLastError();
        // A successful call that wrote nothing would otherwise repeat this loop forever.
        if (done == 0)
            return ERROR_WRITE_FAULT;
        written += done;
    }
    return 0;
}

unsigned long File::flush()
{
    return FlushFileBuffers(handle_) ? 0 : GetLastError();
}

unsigned long File::close()
{
    if (!isOpen())
        return 0;
    const unsigned long result = CloseHandle(handle_) ? 0 : GetLastError();
    handle_ = nullptr;
    return result;
}

File createNew(const std::string& utf8Path, unsigned long& error, bool deletable)
{
    // Share mode 0 keeps every other open out while the handle lives, and CREATE_NEW fails on an
    // existing name instead of truncating it. DELETE access is what renaming or deleting through
    // the handle requires, so replaceWith and deleteOnClose need deletable to be true.
    HANDLE handle = CreateFileW(widePath(utf8Path).c_str(), GENERIC_WRITE | (deletable ? DELETE : 0), 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return File(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

namespace {

// Why `target` cannot be replaced, when the system says no more than "access denied": a
// read-only file, or one that another program holds without letting it be deleted (which is
// what a replace needs). Other reasons keep the system's code.
unsigned long reasonForDenial(const std::wstring& target, unsigned long error)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return error;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return ERROR_FILE_READ_ONLY;
    // The probe shares everything itself, so a sharing violation can only come from another holder
    // that does not permit deletion.
    HANDLE probe = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error;
    CloseHandle(probe);
    return error;
}

} // namespace

namespace {

// One rename of the open file over target (FILE_RENAME_INFO with the target's full path).
bool renameHandle(HANDLE handle, const std::wstring& target)
{
    // The structure already holds one character of the name, which leaves room for a terminating
    // null after the copied path; the zeroed buffer supplies it.
    const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    std::vector<std::uint8_t> buffer(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    // The length is in bytes without the terminator: a 10-character path gives 20.
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(bytes)) != 0;
}

} // namespace

unsigned long replaceWith(File& file, const std::string& to)
{
    const std::wstring target = widePath(to);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0
        && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ERROR_FILE_READ_ONLY;
    // Virus scanners and indexers open a new or changed file for a moment; what they hold open
    // cannot be replaced. Waits of 20, 40, 80, 160 and then 320 ms add up to about two seconds.
    unsigned long error = 0;
    auto wait = std::chrono::milliseconds(20);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The handle follows the file to its new name, so the same one flushes after the rename.
        if (renameHandle(file.handle(), target))
            return file.flush();
        error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            error = reasonForDenial(target, error);
        if (!isTransientLock(error))
            return error;
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds(320));
    }
    return error;
}

void deleteOnClose(File& file)
{
    if (!file.isOpen())
        return;
    FILE_DISPOSITION_INFO dispose{TRUE};
    // This only marks the file; it disappears when the handle is closed, which is why the close
    // follows at once.
    SetFileInformationByHandle(file.handle(), FileDispositionInfo, &dispose, sizeof dispose);
    file.close();
}

} // namespace windowsfile
