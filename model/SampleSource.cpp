// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleSource.h"

#include <stdexcept>

PendingSamples::PendingSamples(std::shared_ptr<const SampleSource> source) : size_(source->size()), source_(std::move(source))
{
}

const ByteVector& PendingSamples::bytes()
{
    if (isRead())
        return bytes_;
    const std::lock_guard lock(mutex_);
    if (!read_.load(std::memory_order_relaxed)) {
        ByteVector read = source_->read();
        // What is written, sent or exported is exactly what the structure described, or nothing.
        if (read.size() != size_)
            throw std::runtime_error("The file changed since it was read. Open it again.");
        bytes_ = std::move(read);
        source_.reset();
        read_.store(true, std::memory_order_release);
    }
    return bytes_;
}
