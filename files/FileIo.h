// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The operating system's file calls that the safe-output service and the readers of files are
// built on, as one small interface, the way SQLite keeps its VFS: the program uses the system's
// own (POSIX calls, or Windows' wide-path calls), and a test puts another in its place that
// fails a chosen call, so that every failure a disk can give is tried on the real code.
//
// Every call returns 0 or the system's error code (errno; GetLastError on Windows), which
// fileErrorText turns into the system's text. EINTR is retried inside, never returned.

#include <cstddef>
#include <cstdint>
#include <string>

// An open file: a descriptor, or a Windows handle (both fit in a pointer-sized integer).
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

class FileIo {
public:
    // Returned by openForReading for what is there but is no regular file (a folder, a FIFO, a
    // device, a socket): no system code says that.
    static constexpr int kNotRegularFile = -2;

    virtual ~FileIo() = default;

    // A new file at path, which must not exist yet, open for writing; on Windows shared with no
    // one and open for renaming and deleting through its handle.
    virtual int createNew(const std::string& path, FileHandle& file) = 0;
    // Writes at the file's position; done may be less than size (a short write).
    virtual int write(FileHandle file, const void* data, std::size_t size, std::size_t& done) = 0;
    virtual int seek(FileHandle file, std::uint64_t offset) = 0;
    // Asks the device to start on the bytes from..from+length; never fails (Linux only).
    virtual void startWriteback(FileHandle file, std::uint64_t from, std::uint64_t length) = 0;
    // Makes what was written durable (fsync, FlushFileBuffers).
    virtual int sync(FileHandle file) = 0;
    // Renames the file `from`, open as file, over `to`, replacing what is there (on Windows
    // through the handle, waiting out another program's short hold, and written through).
    virtual int replace(FileHandle file, const std::string& from, const std::string& to) = 0;
    // Makes a rename in folder ("" for the current one) durable; nothing to do on Windows.
    virtual int syncFolder(const std::string& folder) = 0;
    virtual int close(FileHandle file) = 0;
    // Deletes the file path, open as file, and closes it: a write that did not complete.
    virtual void discard(FileHandle file, const std::string& path) = 0;

    // An existing regular file open for reading, and its size. A FIFO or a device is opened
    // without waiting and refused (kNotRegularFile), so that naming one never stalls.
    virtual int openForReading(const std::string& path, FileHandle& file, std::uint64_t& size) = 0;
    // Reads up to count bytes at offset; done is 0 at the end of the file.
    virtual int readAt(FileHandle file, std::uint64_t offset, void* out, std::size_t count, std::size_t& done) = 0;
};

// The operating system's own calls.
FileIo& systemFileIo();
// The calls in use: the system's, unless a test put others in their place.
FileIo& fileIo();

// For tests: io takes the place of the calls in use while this lives (one at a time).
class ScopedFileIo {
public:
    explicit ScopedFileIo(FileIo& io);
    ~ScopedFileIo();
    ScopedFileIo(const ScopedFileIo&) = delete;
    ScopedFileIo& operator=(const ScopedFileIo&) = delete;

private:
    FileIo* previous_;
};

// The system's text for an error code, as the messages show it (no closing full stop).
std::string fileErrorText(int error);

// The system's codes the service tells apart.
namespace fileerror {
extern const int alreadyExists;  // EEXIST, ERROR_FILE_EXISTS
extern const int noSuchPath;     // ENOENT, ERROR_PATH_NOT_FOUND
extern const int outOfMemory;    // ENOMEM, ERROR_NOT_ENOUGH_MEMORY
extern const int noProgress;     // a write that wrote nothing: EIO, ERROR_WRITE_FAULT
bool isAlreadyExists(int error); // also ERROR_ALREADY_EXISTS on Windows
bool isMissing(int error);       // ENOENT, ENOTDIR; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
} // namespace fileerror
