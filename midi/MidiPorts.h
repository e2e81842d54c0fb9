// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiDrivers.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The device's input port: open, then started (recording, one buffer queued) for each exchange.
class MidiInPort {
public:
    explicit MidiInPort(MidiDrivers& drivers);
    ~MidiInPort();
    MidiInPort(const MidiInPort&) = delete;
    MidiInPort& operator=(const MidiInPort&) = delete;

    void openByName(const std::string& name);
    void openByIndex(std::size_t id);
    void close();
    void start(std::uint32_t size);
    bool read(std::vector<std::uint8_t>& reply, std::uint32_t startIndex, std::int32_t& count);
    void stop();
    // Waits until the input has been quiet for `quiet` (real-time bytes aside), at most `limit`;
    // what arrives meanwhile is dropped. True once it was quiet.
    bool waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

    bool isOpen() const { return open_; }
    bool isStarted() const { return started_; }

private:
    void attach(std::unique_ptr<MidiInputConnection> connection);
    void releaseBuffers();

    MidiDrivers& drivers_;
    std::unique_ptr<MidiInputConnection> connection_;
    bool open_ = false;
    bool started_ = false;
    std::vector<std::unique_ptr<SysexInBuffer>> buffers_;
};

class MidiOutPort {
public:
    explicit MidiOutPort(MidiDrivers& drivers);
    ~MidiOutPort();
    MidiOutPort(const MidiOutPort&) = delete;
    MidiOutPort& operator=(const MidiOutPort&) = delete;

    void openByName(const std::string& name);
    void openByIndex(std::size_t id);
    void close();
    bool sendSysex(const std::uint8_t* bytes, std::size_t length, std::size_t available);

    bool isOpen() const { return open_; }

private:
    MidiDrivers& drivers_;
    std::unique_ptr<MidiOutputConnection> connection_;
    bool open_ = false;
};

// The texts of the open and close error codes.
std::string openErrorText(MidiOpenFailure failure);
// "Error when opening MIDI Input: " and the code's text, then the system's reason on a second line
// when there is one (the platform's MIDI service words output open errors as input ones).
std::string openErrorMessage(const MidiOpenError& error);
std::string outputCloseErrorText(int code);
