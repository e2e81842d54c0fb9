// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <cstdint>
#include <string>
#include <vector>

class Dss1Protocol;

// Who the instrument on a pair of ports is, asked without knowing its channel and without
// writing anything to it: the identity request is the same on every channel, and the answer
// F0 42 3n 0B F7 names the one it listens on. On that channel the program name list and the
// multisound list follow: two short replies, about a second at MIDI speed.
struct InstrumentIdentity {
    std::uint8_t channel = 0; // index 0-15: MIDI channel channel + 1
    std::vector<std::string> programNames;             // 32 names of 8 bytes
    std::vector<MultisoundListEntry> multisoundList;   // as the DSS-1 holds it
};

// Throws noAnswer when no DSS-1 answers the identity request, and the transfer's error when a
// list request fails. protocol.channel is set to the channel found.
InstrumentIdentity identifyInstrument(Dss1Protocol& protocol, const std::string& noAnswer);
