// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSupport.h"
#include "Commands.h"

#include "BuiltInEmulator.h"
#include "DefaultMidiDrivers.h"
#include "MidiDrivers.h"

#include <iostream>

// Lists the MIDI inputs and then the outputs, one name a line under its heading, both read from
// one set of drivers that is made with the built-in emulator's backend.
int runDevices(const CommandArgs&)
{
    const auto drivers = makeDefaultMidiDrivers(builtInEmulatorBackend());
    std::cout << "Inputs:\n";
    for (const auto& name : midiInputNames(*drivers))
        std::cout << terminalSafe(name) << '\n';
    std::cout << "Outputs:\n";
    for (const auto& name : midiOutputNames(*drivers))
        std::cout << terminalSafe(name) << '\n';
    return 0;
}
