// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Runs a backend's blocking send on a thread of its own, one message at a time, so that the
// output port, which waits for a message to go out, can give up on one that never does. The
// operating system's MIDI service may block in its send for as long as its driver takes: on
// Windows, JUCE waits for the driver to hand a System Exclusive message back, with no time-out.
class SendThread {
public:
    using Clock = std::chrono::steady_clock;
    // Sends one whole message; true when the backend took it.
    using SendFunction = std::function<bool(const std::vector<std::uint8_t>&)>;

    explicit SendThread(SendFunction send);
    // A message still stuck in the send function is left to its thread, which holds all it needs
    // (the function and what it captured), rather than block the caller for good.
    ~SendThread();
    SendThread(const SendThread&) = delete;
    SendThread& operator=(const SendThread&) = delete;

    // Hands a message over; false while an earlier one has not finished going out.
    bool start(const std::uint8_t* data, std::size_t size);
    // Waits until the last message handed over has finished or `until` has come; true when it
    // has gone and the send function reported success.
    bool waitSent(Clock::time_point until);
    // True when the last message handed over has finished and the send function reported failure.
    bool failed();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};
