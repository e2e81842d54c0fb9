// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSource.h"

#include <algorithm>
#include <cstring>

// Serves byte ranges and zero searches from a file through one movable buffer. Both copy and
// findZero call fill when the offset they need lies outside it; it starts empty, and its minimum
// of 1 byte lets a refill make progress.
FileSource::FileSource(const InputFile& file, std::size_t windowSize, std::size_t directReadSize)
    : file_(file), size_(static_cast<std::size_t>(file.size())), windowSize_(std::max<std::size_t>(windowSize, 1)),
      directReadSize_(directReadSize), window_(std::make_unique_for_overwrite<std::uint8_t[]>(windowSize_))
{
}

void FileSource::fill(std::size_t offset)
{
    windowStart_ = offset;
    // Cut at the file's end; offset must not exceed size_, or the unsigned subtraction wraps.
    windowLength_ = std::min(windowSize_, size_ - offset);
    file_.readAt(offset, window_.get(), windowLength_);
}

void FileSource::copy(std::size_t offset, void* out, std::size_t count)
{
    auto* to = static_cast<std::uint8_t*>(out);
    while (count > 0) {
        // With default sizes and the window at 0, 100,000 bytes from 200,000 take 62,144 here; the
        // 37,856 left are too few for a direct read, so the window moves to 262,144.
        if (offset >= windowStart_ && offset < windowStart_ + windowLength_) {
            const std::size_t n = std::min(count, windowStart_ + windowLength_ - offset);
            std::memcpy(to, window_.get() + (offset - windowStart_), n);
            to += n, offset += n, count -= n;
        } else if (count >= directReadSize_) {
            file_.readAt(offset, to, count);
            return;
        } else {
            fill(offset);
        }
    }
}

std::size_t FileSource::findZero(std::size_t offset, std::size_t limit)
{
    while (offset < limit) {
        if (offset < windowStart_ || offset >= windowStart_ + windowLength_)
            fill(offset);
        // A zero past limit must not count, even when the window holds it.
        const std::size_t end = std::min(limit, windowStart_ + windowLength_);
        const void* zero = std::memchr(window_.get() + (offset - windowStart_), 0, end - offset);
        if (zero != nullptr)
            return windowStart_ + static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - window_.get());
        offset = end;
    }
    return limit;
}
