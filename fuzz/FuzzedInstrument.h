// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The instrument's end of the cable, played from bytes, for the SysEx fuzz target and its seeds.
//
// Whenever the client sends a request and waits for the answer (a buffer is queued at the input),
// the next piece of the bytes arrives at the input: everything up to and including the next F7,
// or all that is left. A piece that leaves the waiting buffer unfinished is handed back as it
// stands, as a driver's reset does, so that no run waits out the reply's 5 s time-out. Messages
// that expect no answer (the transfer start) take no piece. Once the bytes are used up, the
// input has gone away: the next exchange fails at once.
class FuzzedInstrumentDriver : public MidiDriver {
public:
    static constexpr const char* kDeviceName = "Fuzzed DSS-1";

    FuzzedInstrumentDriver(const std::uint8_t* data, std::size_t size);

    std::vector<std::string> inputNames() override { return {kDeviceName}; }
    std::vector<std::string> outputNames() override { return {kDeviceName}; }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) override;

    struct Stream;

private:
    std::shared_ptr<Stream> stream_;
};

// True when each recorded reply holds exactly one F7 (its last SysEx byte), so that the driver,
// which cuts its bytes after each F7, plays their concatenation back reply by reply.
bool playsBackReplyByReply(const std::vector<std::vector<std::uint8_t>>& replies);
