// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// One queued System Exclusive input buffer: handed back (done) when the message's closing F7
// has arrived or the buffer is full, with the number of bytes recorded.
class SysexInBuffer {
public:
    explicit SysexInBuffer(std::uint32_t bufferSize) : data(bufferSize, 0), size(bufferSize) {}

    std::vector<std::uint8_t> data;
    std::uint32_t size;
    std::uint32_t bytesRecorded = 0; // guarded by the receiver's lock while queued
    bool done = false;               // likewise
};

// Collects the System Exclusive messages among the bytes arriving at an input into the buffers
// queued there. Bytes may come from any thread and in any fragmentation. Real-time bytes
// (F8-FF) are dropped wherever they occur; other bytes outside F0 ... F7 are dropped. A second
// F0 starts the buffer over; any other status byte inside a message ends it there.
class SysexReceiver {
public:
    using Clock = std::chrono::steady_clock;

    // Queues a buffer; it fills with the next message that begins while recording.
    void addBuffer(SysexInBuffer* buffer);
    // Recording on: messages from now on go into the queued buffers.
    void start();
    // Recording off; every queued buffer is handed back and unqueued.
    void reset();
    // Waits until the buffer is handed back or `until` has come; true when it is done.
    bool waitDone(SysexInBuffer& buffer, Clock::time_point until);
    // The buffer's state read under the lock.
    bool isDone(SysexInBuffer& buffer);
    // True while a queued buffer still waits for its message.
    bool waiting();
    std::uint32_t recorded(SysexInBuffer& buffer);
    // Waits until no byte but real-time bytes has arrived for `quiet`, or `until` has come; true
    // when the input fell quiet. What arrives meanwhile outside a queued buffer is dropped.
    bool waitQuiet(Clock::duration quiet, Clock::time_point until);

    void deliver(const std::uint8_t* data, std::size_t size);
    void deliver(const std::vector<std::uint8_t>& bytes) { deliver(bytes.data(), bytes.size()); }

private:
    void handBack(SysexInBuffer* buffer);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<SysexInBuffer*> queue_;
    bool recording_ = false;
    bool inMessage_ = false;
    SysexInBuffer* target_ = nullptr; // the buffer the current message goes into, or null
    Clock::time_point lastByte_{};    // when the last byte other than a real-time byte came
};
