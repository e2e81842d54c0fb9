// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <optional>
#include <string>

class Dss1Protocol;

// A Send read back: what the DSS-1 holds after it, compared byte for byte with what was sent.
// The comparison takes each part in the form it travelled in: names of 8 bytes (a shorter one
// padded with spaces), program blocks of 80 bytes, list entries of name and length, each
// multisound's block as sent (byte 0 its number) and its 2 bytes a word of sample data.

// The first difference, as the words that follow "Verify failed: ", or nothing when alike.
// In the order a difference matters: the list, the programs, then each multisound's block and
// its sample data (by the first word address that differs).
std::optional<std::string> sentSystemDifference(const SystemImage& sent, const SystemImage& readBack);
// The 32 programs alone (a Send of programs only).
std::optional<std::string> sentProgramsDifference(const System& sent, const System& readBack);

// Reads the whole System back and compares it; throws std::runtime_error "Verify failed: ..." when
// it differs, and the transfer's own error when the read-back fails. False when the callback
// stopped it. The progress is that of a receive.
bool verifySentSystem(const SystemImage& sent, Dss1Protocol& protocol, ProgressCallback progress);
// The same for the 32 programs alone: the name list and the program blocks.
bool verifySentPrograms(const System& sent, Dss1Protocol& protocol, ProgressCallback progress);
