// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiCommandSession.h"

#include "BuiltInEmulator.h"
#include "CliSupport.h"
#include "ProgressBar.h"

#include <iostream>
#include <stdexcept>

// Sets up and closes the MIDI side of a command. The four-argument constructor first delegates to
// the one that opens the devices, then sets the channel, and only then asks for an answer on it.
void printTransferNotice(const std::string& line)
{
    clearWaitingStatus(); // ends nothing but the bar's own line, when one is drawn
    std::cerr << "warning: " << terminalSafe(line) << '\n' << std::flush;
}

MidiCommandSession::MidiCommandSession(const std::string& inputDevice, const std::string& outputDevice,
                                       std::uint8_t channel, const std::string& noAnswer)
    : MidiCommandSession(inputDevice, outputDevice)
{
    protocol_.channel = channel;
    requireDss1OnChannel(protocol_, noAnswer);
}

MidiCommandSession::MidiCommandSession(const std::string& inputDevice, const std::string& outputDevice)
    : drivers_(makeDefaultMidiDrivers(builtInEmulatorBackend())), device_(std::make_unique<MidiIoDevice>(*drivers_))
{
    device_->open(inputDevice, outputDevice);
    // A borrowed pointer: device_ keeps ownership.
    protocol_.device = device_.get();
    protocol_.notice = printTransferNotice;
}

void MidiCommandSession::finish()
{
    // Cleared first, so the protocol never points to a destroyed device.
    protocol_.device = nullptr;
    device_.reset();
    // Asked after the device is closed; drivers_ must still exist here.
    if (auto loss = drivers_->takeLoss())
        throw std::runtime_error(*loss);
}
