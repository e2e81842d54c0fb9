// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>
#include <termios.h>

// A MIDI byte stream at a path: an ALSA rawmidi device, a serial MIDI adapter, a pseudo-terminal.
// A terminal is put in raw mode (no echo, no character translation) while it is open, and a
// serial port is set to MIDI's 31250 baud (Linux); pseudo-terminals keep their speed.

// The terminal calls of a raw stream, one seam over the operating system's: tests record their
// order on a pseudo-terminal that they pass off as a serial port.
struct TerminalCalls {
    std::function<int(int, termios*)> getAttributes;
    std::function<int(int, int, const termios*)> setAttributes;
    // Waits until every byte written has left the line (tcdrain).
    std::function<int(int)> drain;
    std::function<ssize_t(int, const void*, std::size_t)> write;
    std::function<bool(int)> isSerialPort;
    std::function<bool(int)> setMidiBaudRate;
};

// The operating system's calls.
const TerminalCalls& systemTerminalCalls();

// Raw mode for a terminal, and its mode as found put back on close, unless someone (the other
// direction opened on the same terminal) has set another mode since: a terminal named by mistake,
// the user's own for instance, is not left without echo and line editing.
// Before the mode is put back the line is drained: on a serial port the closing bytes of the last
// message still queued would otherwise leave at the old speed, as garbage to the instrument.
class RawTerminalMode {
public:
    explicit RawTerminalMode(const TerminalCalls& calls) : calls_(&calls) {}

    // Throws std::runtime_error, with the mode as found put back, when a serial port cannot be
    // set to 31250 baud.
    void makeRaw(int fd, const std::string& path);
    void restore(int fd);

private:
    const TerminalCalls* calls_;
    bool applied_ = false;
    termios found_{};
    termios raw_{};
};

class RawStreamInput : public MidiInputConnection {
public:
    // Throws MidiOpenError, or the baud error. The calls must outlive the stream.
    explicit RawStreamInput(const std::string& path, const TerminalCalls& calls = systemTerminalCalls());
    ~RawStreamInput() override;

    bool alive() const override { return !lost_; }

private:
    void readLoop();

    int fd_ = -1;
    RawTerminalMode mode_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> lost_{false};
    std::thread reader_;
};

class RawStreamOutput : public MidiOutputConnection {
public:
    explicit RawStreamOutput(const std::string& path, const TerminalCalls& calls = systemTerminalCalls());
    ~RawStreamOutput() override;

    // Writes the whole message before returning; false when the stream refuses it or stays
    // blocked for as long as the message may take to go out.
    bool send(const std::uint8_t* data, std::size_t size) override;
    bool waitSent(Clock::time_point) override { return true; }

private:
    const TerminalCalls& calls_;
    int fd_ = -1;
    RawTerminalMode mode_;
};
