// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DefaultMidiDrivers.h"
#include "Dss1Protocol.h"
#include "MidiIoDevice.h"

#include <memory>
#include <string>

// The MIDI side of a transfer command, as the app's transfer task sets it up: the devices opened
// by name, and the protocol on the channel once a DSS-1 has answered the identity request. Every
// reply the protocol asks for again is told on standard error as a line of its own,
// "warning: " and printTransferNotice's text.
// The command line's TransferNotice: "warning: " + the line (escaped), on standard error, on a
// line of its own (a progress bar being drawn gives way and comes back at its next step).
void printTransferNotice(const std::string& line);

class MidiCommandSession {
public:
    // Throws the device's message when a device cannot be opened, and `noAnswer` when no DSS-1
    // answers.
    MidiCommandSession(const std::string& inputDevice, const std::string& outputDevice, std::uint8_t channel,
                       const std::string& noAnswer);
    // The devices alone, for a command that finds the channel itself (identify): nothing is sent yet.
    MidiCommandSession(const std::string& inputDevice, const std::string& outputDevice);

    Dss1Protocol& protocol() { return protocol_; }
    // Closes the devices; throws what the instrument could not keep of what it was sent (the
    // built-in emulator's memory file could not be written).
    void finish();

private:
    std::unique_ptr<MidiDrivers> drivers_;
    std::unique_ptr<MidiIoDevice> device_;
    Dss1Protocol protocol_;
};
