// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dss1Emulator.h"
#include "Dss1Protocol.h"
#include "EmulatorMidiDriver.h"
#include "ExpectSameImage.h"
#include "MidiIoDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The real device and protocol on the built-in emulator, unthrottled.
class EmulatorFixture : public ::testing::Test {
protected:
    EmulatorFixture()
    {
        auto driver = std::make_unique<EmulatorMidiDriver>(emulator);
        link = driver.get();
        drivers.add(std::move(driver));
        device.open("DSS-1 Emulator", "DSS-1 Emulator");
        protocol.device = &device;
    }

    std::shared_ptr<Dss1Emulator> emulator = std::make_shared<Dss1Emulator>();
    EmulatorMidiDriver* link = nullptr;
    MidiDrivers drivers;
    MidiIoDevice device{drivers};
    Dss1Protocol protocol;
};

// Everything the instrument holds, to be compared whole before and after a transfer.
struct Memory {
    std::vector<EmulatorProgram> programs;
    std::vector<MultisoundListEntry> list;
    std::vector<ByteVector> blocks;
    ByteVector wave;
    bool operator==(const Memory&) const = default;
};

inline Memory memoryOf(const Dss1Emulator& emulator)
{
    return {emulator.programs(), emulator.multisoundList(), emulator.multisoundBlocks(), emulator.waveMemory()};
}

// One progress call as the user's callback saw it.
struct ProgressCall {
    std::string message;
    std::uint32_t current;
    std::uint32_t total;
    bool done;
    bool operator==(const ProgressCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ProgressCall& call);

// A small System: multisounds of the given lengths, one sound each, programs named PROG00 ...
SystemImage makeImage(const std::vector<int>& lengths);
