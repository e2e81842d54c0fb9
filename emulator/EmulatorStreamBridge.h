// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

class Dss1Emulator;

// Runs a Dss1Emulator on a byte-stream file descriptor (for instance the master side of a pseudo-terminal
// pair, whose slave a raw MIDI backend opens) on a thread of its own: bytes read are fed to the emulator, its
// answers are written back. When the emulator is throttled both directions keep to MIDI's 31250 baud: input is
// handed on no faster than one byte per 0.32 ms, and each answer byte is written no earlier than it would have
// left a MIDI OUT.
//
// The descriptor and the emulator are not owned and must outlive the bridge. The far end of a terminal must be
// in raw mode (no echo), or the emulator's answers would come back to it as input. A closed far end (a pty
// whose slave nobody holds) is waited out: the bridge keeps running until stopped, and answers written while no
// one listens are dropped. While running, the bridge puts the descriptor in non-blocking mode (so that stop
// never waits on a full terminal) and restores its flags when it stops.
class EmulatorStreamBridge {
public:
    EmulatorStreamBridge(Dss1Emulator& emulator, int fd);
    ~EmulatorStreamBridge(); // stops
    EmulatorStreamBridge(const EmulatorStreamBridge&) = delete;
    EmulatorStreamBridge& operator=(const EmulatorStreamBridge&) = delete;

    void start(); // throws std::runtime_error when the wake-up pipe cannot be made; no-op when running
    void stop();  // returns once the thread has ended; no-op when stopped
    bool running() const { return thread_.joinable(); }

private:
    using Clock = std::chrono::steady_clock;

    void run();
    bool waitUntil(Clock::time_point deadline); // false when asked to stop
    bool writeAll(const std::uint8_t* data, std::size_t size);
    void writeAnswer(const std::vector<std::uint8_t>& answer, bool throttled);

    Dss1Emulator& emulator_;
    const int fd_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    Clock::time_point inputClock_{};
    int savedFlags_ = -1;
};
