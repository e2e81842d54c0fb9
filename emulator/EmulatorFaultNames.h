// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dss1Emulator.h"

#include <string>
#include <vector>

// The emulator's faults by name, for `tabrel-cli emulate --fault NAME`. A fault that strikes the
// k-th message of its kind takes the count after an "=" ("silent-after=10"); without one, k is 1.
// A fault that spoils replies strikes once, the k-th; "=K+" makes it strike the k-th and every
// one after it, and "=always" every one.
struct EmulatorFaultName {
    const char* name;
    bool counted;          // takes "=K"
    const char* meaning;   // one line for --help
    bool repeats = false;  // also takes "=K+" and "=always"
};

const std::vector<EmulatorFaultName>& emulatorFaultNames();

// Turns the named fault on in faults. Throws std::invalid_argument naming what is wrong: an
// unknown name, a count where none is taken, or a count that is not a whole number from 1.
void applyEmulatorFault(EmulatorFaults& faults, const std::string& given);
