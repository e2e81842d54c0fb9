// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BSONSource.h"
#include "InputFile.h"

#include <memory>

// A file read as a BSON source without holding it whole: the small elements come through a
// window that moves along the file, and runs of bytes that are long (sample data) are read from
// the file straight into the place the reader gives, without passing the window. A read error,
// or a file that shrank since it was opened, throws FileReadError.
class FileSource final : public BSONSource {
public:
    static constexpr std::size_t kWindowSize = 256 * 1024;
    static constexpr std::size_t kDirectReadSize = 64 * 1024;

    // A read that passes over the sample data takes a small window (DiskCatalog); tests and
    // fuzzing take small sizes to move the window often.
    explicit FileSource(const InputFile& file, std::size_t windowSize = kWindowSize, std::size_t directReadSize = kDirectReadSize);

    std::size_t size() const override { return size_; }
    void copy(std::size_t offset, void* out, std::size_t count) override;
    std::size_t findZero(std::size_t offset, std::size_t limit) override;

private:
    // Moves the window to start at offset.
    void fill(std::size_t offset);

    const InputFile& file_;
    std::size_t size_;
    std::size_t windowSize_;
    std::size_t directReadSize_;
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};
