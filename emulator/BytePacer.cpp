// SPDX-License-Identifier: GPL-3.0-or-later
#include "BytePacer.h"

#include <algorithm>

namespace {

// Bytes handed to the sink at a time while paced: 16 bytes are 5.12 ms on the wire, short
// enough that the last byte of a message arrives close to when it would on a cable.
constexpr std::size_t kPacedBatch = 16;
constexpr auto kByteTime = std::chrono::microseconds(320);

} // namespace

BytePacer::BytePacer(Sink sink, std::function<bool()> paced)
    : sink_(std::move(sink)), paced_(std::move(paced)), thread_([this] { run(); })
{
}

BytePacer::~BytePacer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::uint64_t BytePacer::push(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), data, data + size);
    pushed_ += size;
    changed_.notify_all();
    return pushed_;
}

bool BytePacer::waitDelivered(std::uint64_t ticket, Clock::time_point until)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, until, [&] { return delivered_ >= ticket; });
}

std::uint64_t BytePacer::delivered() const
{
    std::lock_guard lock(mutex_);
    return delivered_;
}

void BytePacer::run()
{
    std::unique_lock lock(mutex_);
    bool lineBusy = false; // bytes were waiting when the last batch went: the line never fell idle
    for (;;) {
        if (queue_.empty())
            lineBusy = false;
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        const bool paced = paced_();
        const std::size_t count = paced ? std::min(queue_.size(), kPacedBatch) : queue_.size();
        std::vector<std::uint8_t> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        Clock::time_point due{};
        if (paced) {
            // While the line is busy each batch follows the last one on the wire's own clock, so
            // that a late wake-up does not stretch the transfer.
            if (!lineBusy)
                lineFree_ = std::max(lineFree_, Clock::now());
            lineFree_ += kByteTime * static_cast<int>(count);
            due = lineFree_;
        }
        lock.unlock();
        if (paced)
            std::this_thread::sleep_until(due); // the batch's last byte has then crossed the line
        sink_(batch);
        lock.lock();
        delivered_ += count;
        lineBusy = true;
        changed_.notify_all();
    }
}
