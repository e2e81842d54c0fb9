// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysexReceiver.h"

#include <algorithm>

void SysexReceiver::addBuffer(SysexInBuffer* buffer)
{
    std::lock_guard lock(mutex_);
    buffer->bytesRecorded = 0;
    buffer->done = false;
    queue_.push_back(buffer);
}

void SysexReceiver::start()
{
    std::lock_guard lock(mutex_);
    recording_ = true;
}

void SysexReceiver::reset()
{
    std::lock_guard lock(mutex_);
    recording_ = false;
    for (auto* buffer : queue_)
        buffer->done = true;
    queue_.clear();
    target_ = nullptr;
    changed_.notify_all();
}

bool SysexReceiver::waitDone(SysexInBuffer& buffer, Clock::time_point until)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, until, [&] { return buffer.done; });
}

bool SysexReceiver::isDone(SysexInBuffer& buffer)
{
    std::lock_guard lock(mutex_);
    return buffer.done;
}

bool SysexReceiver::waiting()
{
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

std::uint32_t SysexReceiver::recorded(SysexInBuffer& buffer)
{
    std::lock_guard lock(mutex_);
    return buffer.bytesRecorded;
}

bool SysexReceiver::waitQuiet(Clock::duration quiet, Clock::time_point until)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        const Clock::time_point quietAt = lastByte_ + quiet;
        if (Clock::now() >= quietAt)
            return true;
        if (Clock::now() >= until)
            return false;
        // Woken at the moment the line would have been quiet long enough, it looks again.
        changed_.wait_until(lock, std::min(quietAt, until));
    }
}

void SysexReceiver::handBack(SysexInBuffer* buffer)
{
    buffer->done = true;
    queue_.erase(std::remove(queue_.begin(), queue_.end(), buffer), queue_.end());
    changed_.notify_all();
}

void SysexReceiver::deliver(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    bool sawByte = false;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte >= 0xF8)
            continue; // real-time bytes may come between any two bytes
        sawByte = true;
        if (byte == 0xF0) {
            // A second F0 abandons the message begun: its buffer starts over.
            inMessage_ = true;
            if (target_ == nullptr && recording_ && !queue_.empty() && queue_.front()->size > 0)
                target_ = queue_.front();
            if (target_ != nullptr)
                target_->bytesRecorded = 0;
        } else if (!inMessage_) {
            continue; // not part of a System Exclusive message
        } else if (byte >= 0x80 && byte != 0xF7) {
            // Any other status byte ends a System Exclusive message unfinished. Its buffer is
            // handed back with what came, that byte included, so that the broken reply is
            // judged at once instead of being waited for until the time-out.
            inMessage_ = false;
            if (target_ != nullptr) {
                target_->data[target_->bytesRecorded++] = byte;
                handBack(target_);
                target_ = nullptr;
            }
            continue;
        }
        if (target_ == nullptr) {
            if (byte == 0xF7)
                inMessage_ = false;
            continue;
        }
        target_->data[target_->bytesRecorded++] = byte;
        if (byte == 0xF7 || target_->bytesRecorded == target_->size) {
            // Handed back on its closing F7, or full: the rest of a longer message is discarded.
            handBack(target_);
            target_ = nullptr;
            if (byte == 0xF7)
                inMessage_ = false;
        }
    }
    if (sawByte)
        lastByte_ = Clock::now();
}
