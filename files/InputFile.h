// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileIo.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Why a file could not be read. Its message is the load error "Unable to open the file." with the
// reason after it as a sentence ("There is no such file.", "It is not a regular file.", or the
// system's text); reason is the reason alone (the system's text, or "it is not a regular file"),
// for reports that name the file themselves.
class FileReadError : public std::runtime_error {
public:
    enum class Kind { missing, notRegular, unreadable };
    FileReadError(Kind kind, std::string reason);
    Kind kind;
    std::string reason;
    // The reason as the message gives it after its first sentence ("There is no such file.").
    std::string reasonSentence() const;
};

// An open file that is known to be regular. Only regular files are read: a FIFO, a device or a
// socket is opened without blocking, seen with fstat and refused, so that naming one never stalls
// the program. Opened and read through the file calls in use (FileIo.h). Throws FileReadError.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size fstat gave when the file was opened.
    std::uint64_t size() const { return size_; }
    // Reads exactly count bytes at offset; throws FileReadError (unreadable) on a read error or
    // when the file ends first (it shrank since it was opened).
    void readAt(std::uint64_t offset, void* out, std::size_t count) const;
    // As many bytes as there are at offset, up to count; 0 at the end.
    std::size_t readSomeAt(std::uint64_t offset, void* out, std::size_t count) const;

private:
    FileHandle file_ = kNoFile;
    std::uint64_t size_ = 0;
};

// A whole file's bytes, read into memory that is not cleared first.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};

// The whole file. Throws FileReadError when it cannot be read or is not a regular file.
FileBytes readFileBytes(const std::string& path);
std::vector<std::uint8_t> readWholeFile(const std::string& path);
