// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The port layer under MidiIoDevice: what a MIDI backend offers, whatever the operating system.
// A backend lists its devices in a stable order, opens them by that order, sends one long message
// and tells when it has gone, and delivers received bytes to a SysexReceiver that fills the queued
// input buffer.

#include "SysexReceiver.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Why a device could not be opened, in the codes whose texts the open errors show.
enum class MidiOpenFailure : int {
    badDeviceId = 2,
    allocated = 4,
    noMemory = 7,
    invalidFlag = 10,
    invalidParameter = 11,
    unknown = 1,
};

class MidiOpenError : public std::runtime_error {
public:
    // reason: what the operating system said, when it said something ("PATH: No such file or
    // directory"); the open error shows it on a line of its own.
    explicit MidiOpenError(MidiOpenFailure failure, std::string why = {})
        : std::runtime_error("MIDI device open failed"), code(failure), reason(std::move(why)) {}
    MidiOpenFailure code;
    std::string reason;
};

// Maps an errno value of an open() call to the failure it stands for.
MidiOpenFailure openFailureFromErrno(int error);

class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
    // The receiver that every byte arriving at this input goes to.
    SysexReceiver& receiver() { return receiver_; }
    // False once the device has gone away (unplugged, closed by its other end).
    virtual bool alive() const { return true; }

protected:
    SysexReceiver receiver_;
};

class MidiOutputConnection {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~MidiOutputConnection() = default;
    // Starts sending one long message; false when the backend cannot take it.
    virtual bool send(const std::uint8_t* data, std::size_t size) = 0;
    // Waits until the message has gone or `until` has come; true once it has gone.
    virtual bool waitSent(Clock::time_point until) = 0;
    // True once the backend has given up on the message it took (the port then stops waiting).
    virtual bool sendFailed() { return false; }
    // Silences the output (0, or the error code of the reset).
    virtual int reset() { return 0; }
    // Lets go of the device (0, or the error code of the close).
    virtual int close() { return 0; }
};

// One MIDI backend: its own devices, listed and opened by position.
class MidiDriver {
public:
    virtual ~MidiDriver() = default;
    virtual std::vector<std::string> inputNames() = 0;
    virtual std::vector<std::string> outputNames() = 0;
    // Throw MidiOpenError when the device cannot be opened.
    virtual std::unique_ptr<MidiInputConnection> openInput(std::size_t index) = 0;
    virtual std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) = 0;
    // Devices that a backend opens by name although it does not list them (byte-stream paths);
    // null when the name is not one of its kind.
    virtual std::unique_ptr<MidiInputConnection> openUnlistedInput(const std::string&) { return nullptr; }
    virtual std::unique_ptr<MidiOutputConnection> openUnlistedOutput(const std::string&) { return nullptr; }
    // What the backend's instrument could not keep of what it was sent while its devices were
    // open (the built-in emulator's memory file could not be written): the user's text, once;
    // nothing when all was kept. Asked once the devices of a transfer have closed.
    virtual std::optional<std::string> takeLoss() { return std::nullopt; }
};
