// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The MIDI backends in device order; each backend lists and opens its own devices. Device
// indices run over all backends' devices in that order.
class MidiDrivers {
public:
    MidiDrivers() = default;
    explicit MidiDrivers(std::vector<std::unique_ptr<MidiDriver>> drivers);
    virtual ~MidiDrivers() = default;

    MidiDrivers(const MidiDrivers&) = delete;
    MidiDrivers& operator=(const MidiDrivers&) = delete;

    void add(std::unique_ptr<MidiDriver> driver);

    std::vector<std::string> inputNames();
    std::vector<std::string> outputNames();
    // Throw MidiOpenError(badDeviceId) when no backend has a device at that index.
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index);
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index);
    // A device that some backend opens by name without listing it, or null.
    std::unique_ptr<MidiInputConnection> openUnlistedInput(const std::string& name);
    std::unique_ptr<MidiOutputConnection> openUnlistedOutput(const std::string& name);
    // What an instrument could not keep of a transfer whose devices have closed, from the first
    // backend that lost something (MidiDriver::takeLoss); every backend's loss is taken.
    std::optional<std::string> takeLoss();

private:
    std::vector<std::unique_ptr<MidiDriver>> drivers_;
};

// The names of every MIDI input (output) device, indexed by device id.
std::vector<std::string> midiInputNames(MidiDrivers& drivers);
std::vector<std::string> midiOutputNames(MidiDrivers& drivers);
