// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file calls of the program with a fault put in: every call goes to the system's own, except
// the one a test chose, which fails with the error it chose (a full disk, an I/O error), and
// every write may be made short. Each call is logged, so that a test can also check their order
// (that a file is flushed to the device before it is renamed over the old one).

#include "FileIo.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FaultyFileIo final : public FileIo {
public:
    enum class Call { createNew, write, seek, sync, replace, syncFolder, close, discard, openForReading, readAt };

    struct Plan {
        std::size_t failCall = 0; // the 1-based number of the call to fail; 0 fails none
        int error = 0;            // what it fails with
        bool shortWrites = false; // every write writes half of what it is given (at least a byte)
    };

    FaultyFileIo() = default; // fails nothing: counts and logs
    explicit FaultyFileIo(Plan plan) : plan_(plan) {}

    // The calls made so far that can fail, in order (discard, which cannot, is logged too).
    std::vector<Call> calls() const;
    // The number of calls that can fail.
    std::size_t countable() const;
    // Whether the planned failure happened, and at which call.
    bool failed() const;
    Call failedCall() const;
    // The bytes that reads gave so far, in all, and from the file at path (as it was opened).
    std::uint64_t bytesRead() const;
    std::uint64_t bytesRead(const std::string& path) const;

    int createNew(const std::string& path, FileHandle& file) override;
    int write(FileHandle file, const void* data, std::size_t size, std::size_t& done) override;
    int seek(FileHandle file, std::uint64_t offset) override;
    void startWriteback(FileHandle file, std::uint64_t from, std::uint64_t length) override;
    int sync(FileHandle file) override;
    int replace(FileHandle file, const std::string& from, const std::string& to) override;
    int syncFolder(const std::string& folder) override;
    int close(FileHandle file) override;
    void discard(FileHandle file, const std::string& path) override;
    int openForReading(const std::string& path, FileHandle& file, std::uint64_t& size) override;
    int readAt(FileHandle file, std::uint64_t offset, void* out, std::size_t count, std::size_t& done) override;

    static const char* name(Call call);

private:
    // Logs the call; true when it is the one to fail.
    bool fails(Call call);

    Plan plan_;
    mutable std::mutex mutex_; // the emulator's memory is written on a thread of its own
    std::vector<Call> calls_;
    std::size_t countable_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::map<FileHandle, std::string> opened_;
    std::map<std::string, std::uint64_t> readFrom_;
    bool failed_ = false;
    Call failedCall_ = Call::createNew;
};
