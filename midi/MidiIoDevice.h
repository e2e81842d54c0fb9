// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiDrivers.h"
#include "MidiPorts.h"
#include "Transaction.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// transact's "Read error.": no reply came in time. A caller that asks again tells it from the
// device's other errors by its type.
class MidiReplyTimeout : public std::runtime_error {
public:
    MidiReplyTimeout() : std::runtime_error("Read error.") {}
};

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
    // Before a request is made again: lets whatever is still arriving from the last one (the
    // rest of a spoiled reply, a late or duplicate acknowledgement) go by unread, waiting until
    // the input has been quiet for `quiet`, at most `limit`.
    void flushInput(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

    bool inputOpen() const { return input_->isOpen(); }
    bool outputOpen() const { return output_->isOpen(); }

private:
    std::unique_ptr<MidiInPort> input_;
    std::unique_ptr<MidiOutPort> output_;
    std::mutex ioLock_;
};
