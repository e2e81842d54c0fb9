// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"
#include "TransferClock.h"

#include <optional>
#include <string>

class Dss1Protocol;

// How a Send goes, as both faces offer it: the whole System or its programs alone, read back and
// compared afterwards or not, and the System of the Disk that holds what the DSS-1 held before
// (a backup received just before), which a Send that stops halfway names as the way back.
struct SendChoices {
    bool verify = false;
    bool programsOnly = false;
    std::optional<std::string> backupName = std::nullopt;
};

struct SendOutcome {
    bool completed = false;
    // For a Send that the callback stopped: what the DSS-1 holds now, as a line to show the user;
    // empty when nothing had been written.
    std::string note;
};

// The second line of a Send that failed or was stopped after its first write.
std::string partlySentNote(const std::optional<std::string>& backupName);

// Sends the image as chosen (SystemImage::send, or sendProgramsOnly), then, when asked, reads it
// back and compares it (verifySentSystem, verifySentPrograms), on one progress from 0 to the end:
// the read-back's status texts begin "Verify: ". An error that ends the Send once it has written
// to the DSS-1 is thrown with partlySentNote as its second line; "Verify failed: ..." as it is.
SendOutcome sendAsChosen(SystemImage& image, Dss1Protocol& protocol, const SendChoices& choices, ProgressCallback progress);
// The same with the time left of the whole Send (both phases, at MIDI speed) on each call; empty on
// the last call and until the first call that a clock can place.
SendOutcome sendAsChosenTimed(SystemImage& image, Dss1Protocol& protocol, const SendChoices& choices,
                              const TimedProgressCallback& progress);
