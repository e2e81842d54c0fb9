// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiDrivers.h"
#include "MidiPorts.h"
#include "Transaction.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The one MIDI input and one MIDI output that talk to the instrument, with two synchronous
// operations: transact sends a request and waits for the one System Exclusive message that
// answers it; write only sends. Waits poll in 50 ms steps: 5 s (or twice the reply's wire
// time) for a reply, 7 s (or twice the request's) for a request to go out. A message that the
// backend refuses or that does not go out in time fails both with "Error writing to device.".
class MidiIoDevice {
public:
    explicit MidiIoDevice(MidiDrivers& drivers);
    virtual ~MidiIoDevice();

    MidiIoDevice(const MidiIoDevice&) = delete;
    MidiIoDevice& operator=(const MidiIoDevice&) = delete;

    // Opens the first input and the first output of these names; a failed output open closes
    // the input again.
    void open(std::string inputName, std::string outputName);
    std::int32_t transact(Transaction& t);
    void write(Transaction& t);

    bool inputOpen() const { return input_->isOpen(); }
    bool outputOpen() const { return output_->isOpen(); }

private:
    std::unique_ptr<MidiInPort> input_;
    std::unique_ptr<MidiOutPort> output_;
    std::mutex ioLock_;
};
