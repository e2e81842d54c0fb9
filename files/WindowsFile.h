// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows file calls that safe output is built from, on the program's UTF-8 paths. Windows
// opens a narrow path in the ANSI code page, which cannot name most files; every path here goes
// to the wide (UTF-16) functions instead.
#ifdef _WIN32

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace windowsfile {

// UTF-8 to UTF-16 and back. Text that is not valid UTF-8 is read in the ANSI code page, as a
// narrow Windows program would have read it.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

// The path for the wide file functions: made absolute, and given the \\?\ prefix when it is
// longer than the classic 260 characters, so that long paths work too.
std::wstring widePath(const std::string& utf8Path);

// The system's text for an error code (GetLastError), in UTF-8, without the closing full stop.
// A file held open or locked by another program gets a text that says so.
std::string errorText(unsigned long error);

// True for the codes another program's hold on a file gives: a sharing or lock violation, or the
// access denial of a file that a virus scanner is looking at or that is about to be deleted.
bool isTransientLock(unsigned long error);

// An open file handle, closed by its destructor.
class File {
public:
    File() = default;
    explicit File(void* handle) : handle_(handle) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const;
    void* handle() const { return handle_; }
    // 0, or the error code of writing (all bytes), flushing to the device or closing.
    unsigned long writeAll(std::span<const std::uint8_t> bytes);
    unsigned long flush();
    unsigned long close();
    // Gives up ownership: the handle stays open and is returned.
    void* release()
    {
        void* handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    void* handle_ = nullptr;
};

// Creates a file that must not exist yet, for writing (and, with deletable, for deleting or
// renaming through its handle), shared with no one: while it is open no other program can open,
// delete or rename it. Returns the open file, or a closed one with error set.
File createNew(const std::string& utf8Path, unsigned long& error, bool deletable = false);

// Renames the open file (made deletable) over `to`, replacing any file there, and flushes it,
// which writes the rename through to the device as MoveFileExW's MOVEFILE_WRITE_THROUGH does.
// The rename goes through the handle, so no other program can take the file between its last
// write and the rename. A read-only `to` is refused, as Windows refuses to replace one. Another
// program's short hold on `to` (a virus scanner, a backup tool, a preview) is waited out for up
// to about two seconds. Returns 0 or the last error.
unsigned long replaceWith(File& file, const std::string& to);

// Marks the open file (made deletable) to be deleted when it is closed, and closes it.
void deleteOnClose(File& file);

} // namespace windowsfile

#endif
