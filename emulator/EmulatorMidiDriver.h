// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BytePacer.h"
#include "Dss1Emulator.h"
#include "MidiPortLayer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// "DSS-1 Emulator": the built-in virtual instrument as one MIDI input and one MIDI output, a
// backend of the MIDI port layer like any other. The two directions of its cable are paced at
// 31250 baud while the emulator is throttled.
class EmulatorMidiDriver : public MidiDriver {
public:
    static constexpr const char* kDeviceName = "DSS-1 Emulator";

    // What happens when the instrument is taken into use (its first port opens) and let go of
    // (its last port closes): the built-in emulator loads and keeps its memory file there. A
    // `begin` that throws fails the open with its message.
    struct Use {
        std::function<void()> begin;
        std::function<void()> end;
    };

    explicit EmulatorMidiDriver(std::shared_ptr<Dss1Emulator> emulator, Use use = {});
    ~EmulatorMidiDriver() override;

    std::vector<std::string> inputNames() override { return {kDeviceName}; }
    std::vector<std::string> outputNames() override { return {kDeviceName}; }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) override;

    const std::shared_ptr<Dss1Emulator>& emulator() const { return emulator_; }
    // Bytes that have crossed the cable to and from the instrument since the driver was made.
    std::uint64_t bytesToInstrument() const;
    std::uint64_t bytesFromInstrument() const;

    class Link;

private:
    std::shared_ptr<Dss1Emulator> emulator_;
    std::shared_ptr<Link> link_;
};

// The emulator as the one extra backend that makeDefaultMidiDrivers puts after its own.
std::vector<std::unique_ptr<MidiDriver>> emulatorBackend(std::shared_ptr<Dss1Emulator> emulator,
                                                         EmulatorMidiDriver::Use use = {});
