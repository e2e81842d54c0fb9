// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One direction of a virtual MIDI cable: bytes pushed in come out at the sink in order, on a
// thread of the pacer's own; while `paced` says so, at MIDI's 31250 baud (one byte every
// 0.32 ms, counted from when the line last fell idle), otherwise at once.
class BytePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const std::vector<std::uint8_t>&)>;

    BytePacer(Sink sink, std::function<bool()> paced);
    ~BytePacer();
    BytePacer(const BytePacer&) = delete;
    BytePacer& operator=(const BytePacer&) = delete;

    // Queues bytes; returns the count of all bytes pushed so far, the ticket of the last one.
    std::uint64_t push(const std::uint8_t* data, std::size_t size);
    void push(const std::vector<std::uint8_t>& bytes) { push(bytes.data(), bytes.size()); }
    // Waits until the sink has taken every byte up to the ticket, or `until`; true when it has.
    bool waitDelivered(std::uint64_t ticket, Clock::time_point until);
    std::uint64_t delivered() const;

private:
    void run();

    Sink sink_;
    std::function<bool()> paced_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint8_t> queue_;
    std::uint64_t pushed_ = 0;
    std::uint64_t delivered_ = 0;
    bool stopping_ = false;
    Clock::time_point lineFree_{};
    std::thread thread_; // last: starts once everything above is ready
};
