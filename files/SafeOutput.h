// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way this program writes a file that a user names: a Disk file, a ZIP archive. The
// bytes go into a new temporary file beside the target, are flushed to the device, and that
// file is renamed over the target, so the old file stays whole until the new one is. On the way:
// - a symbolic link is followed to the file it names, also when that file does not exist yet,
//   so the link stays and its target is written;
// - a target that exists and is not a regular file (a directory, a FIFO, a device such as
//   /dev/full, a socket) is refused;
// - the replacement keeps the permissions (and, where allowed, the owner) of the file it replaces;
// - an exceeded file-size limit is an error ("File too large"), not a SIGXFSZ that ends the
//   process and leaves the temporary file behind;
// - the temporary files that interrupted writers of the same target left beside it are removed
//   once their writers are gone (see WriterLock.h).
// Every failure throws SafeOutputError "<failureText> <path>: <reason>", with the path as the
// caller gave it and the system's reason, removes the temporary file and leaves the target
// untouched. The service works through the file calls in use (FileIo.h), where tests inject
// failures.

#include "FileIo.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// What the service throws: the whole message, and the reason alone for callers that phrase
// their own.
class SafeOutputError : public std::runtime_error {
public:
    SafeOutputError(const std::string& message, std::string why) : std::runtime_error(message), reason(std::move(why)) {}
    std::string reason;
};

class SafeOutputFile {
public:
    explicit SafeOutputFile(const std::string& path, std::string failureText = "Unable to write the file");
    // Removes the temporary file unless commit succeeded.
    ~SafeOutputFile();
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // Writes at the current position; small writes are gathered into large ones.
    void write(const void* data, std::size_t size);
    void write(std::span<const std::uint8_t> bytes) { write(bytes.data(), bytes.size()); }
    // For writers that go back to fill in what they learn later (minizip does).
    void seek(std::uint64_t offset);
    std::uint64_t position() const { return position_; }

    // The same three without throwing, for C libraries that must not be unwound through: false
    // on failure, which is kept (error()) and reported by commit.
    bool tryWrite(const void* data, std::size_t size) noexcept;
    bool trySeek(std::uint64_t offset) noexcept;
    int error() const { return error_; }

    // Flushes everything to the device, renames the file over the target and makes the rename
    // durable. Throws on the first failure of the whole write, the target then unchanged.
    void commit();

    const std::string& path() const { return shownPath_; }
    // Throws the error message for this target with the given reason.
    [[noreturn]] void fail(const std::string& reason) const;

private:
    bool flushBuffer() noexcept;
    void startWriteback() noexcept;
    [[noreturn]] void failErrno(int error) const;

    std::string shownPath_;
    std::string failureText_;
    std::string target_;
    std::string directory_;
    std::string temporary_;
    FileHandle fd_ = kNoFile;
    int error_ = 0;
    bool committed_ = false;
    std::uint64_t position_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t buffered_ = 0;
    std::uint64_t writebackFrom_ = 0;
};

// The file that writing to path replaces: path with every symbolic link on the way followed,
// also when the file it ends at does not exist yet. Returns 0, or the errno that stopped it
// (ELOOP for a loop of links).
int resolveOutputTarget(const std::string& path, std::string& target);

// A file larger than the file-size limit (ulimit -f) raises SIGXFSZ, whose default ends the
// process on the spot. Once this has run, such a write fails with EFBIG instead ("File too
// large"), reported like any other failure. A handler someone installed is left alone. Every
// writer of files calls it before it writes, SafeOutputFile included.
void ignoreFileSizeLimitSignal();

// The whole-buffer form: replaces the file at path with bytes.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// What the temporary file beside target would be called: tests and the sweep recognise it by
// this pattern. Exposed for tests.
bool isTemporaryNameFor(const std::string& entryName, const std::string& targetName);
