// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <string>
#include <vector>

class Dss1Protocol;

// A Send of the 32 programs alone: 32 x 80 bytes instead of the whole wave memory, seconds instead
// of minutes. A program plays multisounds by their number in the instrument's list, so the
// programs alone are right only when the DSS-1 already holds the System's list: its list is read
// first (a few hundred bytes) and must be the System's, entry for entry, name and length.

inline constexpr const char* kProgramsOnlyRefusedMessage =
    "The multisound list in the DSS-1 is not the System's, so its programs cannot be sent alone: the whole "
    "System must be sent. Nothing was written to the DSS-1.";

// The DSS-1's multisound list, read alone.
std::vector<MultisoundListEntry> receiveInstrumentMultisoundList(Dss1Protocol& protocol);

// Reads the DSS-1's list and, when it is the System's, writes the 32 programs and selects program 1.
// Throws kProgramsOnlyRefusedMessage, having written nothing, when the list differs, and the
// message of a byte that MIDI cannot carry before anything goes out. False when the callback
// stopped it; `wrote` tells whether a program had been written by then (also when it throws).
bool sendProgramsOnly(const System& system, Dss1Protocol& protocol, ProgressCallback progress, bool& wrote);
