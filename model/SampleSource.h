// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

// Sample data that stays where it was found (a Disk file held open) until something needs it.
// Its size is known without reading it.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    // The number of bytes read() gives.
    virtual std::size_t size() const = 0;
    // The bytes, exactly size() of them; throws std::runtime_error (FileReadError when the file
    // cannot be read) when they can no longer be had as they were.
    virtual ByteVector read() const = 0;
};

// A multisound's sample data not read yet, shared by every copy of that multisound (a System
// window's image, the undo history's copies), so that it is read once, on whichever thread
// needs it first. Once read it holds the bytes, which never change again, and lets go of the
// source; a read that fails leaves it pending, and the next need tries again.
class PendingSamples {
public:
    explicit PendingSamples(std::shared_ptr<const SampleSource> source);
    PendingSamples(const PendingSamples&) = delete;
    PendingSamples& operator=(const PendingSamples&) = delete;

    std::size_t size() const { return size_; }
    bool isRead() const { return read_.load(std::memory_order_acquire); }
    // The bytes, read now when they were not yet.
    const ByteVector& bytes();

private:
    const std::size_t size_;
    std::mutex mutex_;
    std::shared_ptr<const SampleSource> source_;
    ByteVector bytes_;
    std::atomic<bool> read_{false};
};
