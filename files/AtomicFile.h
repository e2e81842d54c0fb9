#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Replaces the file at path with bytes so that the old file stays whole until the new one is:
// the bytes go into a new file beside it, are flushed to the device, and that file is renamed
// over the target. On failure throws std::runtime_error naming the file and the system's
// reason, removes the new file and leaves the old one untouched.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A whole file's bytes, read into memory that is not cleared first.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};

// The whole file. Throws std::runtime_error "Unable to open the file." when it cannot be read.
FileBytes readFileBytes(const std::string& path);
std::vector<std::uint8_t> readWholeFile(const std::string& path);
