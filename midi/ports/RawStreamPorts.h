#pragma once

#include "MidiPortLayer.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// A MIDI byte stream at a path: an ALSA rawmidi device, a serial MIDI adapter, a pseudo-terminal.
// A terminal is put in raw mode (no echo, no character translation) and left so: it carries MIDI.

class RawStreamInput : public MidiInputConnection {
public:
    explicit RawStreamInput(const std::string& path); // throws MidiOpenError
    ~RawStreamInput() override;

    bool alive() const override { return !lost_; }

private:
    void readLoop();

    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> lost_{false};
    std::thread reader_;
};

class RawStreamOutput : public MidiOutputConnection {
public:
    explicit RawStreamOutput(const std::string& path); // throws MidiOpenError
    ~RawStreamOutput() override;

    // Writes the whole message before returning; false when the stream refuses it or stays
    // blocked for as long as the message may take to go out.
    bool send(const std::uint8_t* data, std::size_t size) override;
    bool waitSent(Clock::time_point) override { return true; }

private:
    int fd_ = -1;
};
