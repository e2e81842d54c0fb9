// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <termios.h>

// A MIDI byte stream at a path: an ALSA rawmidi device, a serial MIDI adapter, a pseudo-terminal.
// A terminal is put in raw mode (no echo, no character translation) while it is open, and a
// serial port is set to MIDI's 31250 baud (Linux); pseudo-terminals keep their speed.

// Raw mode for a terminal, and its mode as found put back on close, unless someone (the other
// direction opened on the same terminal) has set another mode since: a terminal named by mistake,
// the user's own for instance, is not left without echo and line editing.
class RawTerminalMode {
public:
    // Throws std::runtime_error, with the mode as found put back, when a serial port cannot be
    // set to 31250 baud.
    void makeRaw(int fd, const std::string& path);
    void restore(int fd);

private:
    bool applied_ = false;
    termios found_{};
    termios raw_{};
};

class RawStreamInput : public MidiInputConnection {
public:
    explicit RawStreamInput(const std::string& path); // throws MidiOpenError, or the baud error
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
    explicit RawStreamOutput(const std::string& path); // throws MidiOpenError, or the baud error
    ~RawStreamOutput() override;

    // Writes the whole message before returning; false when the stream refuses it or stays
    // blocked for as long as the message may take to go out.
    bool send(const std::uint8_t* data, std::size_t size) override;
    bool waitSent(Clock::time_point) override { return true; }

private:
    int fd_ = -1;
    RawTerminalMode mode_;
};
