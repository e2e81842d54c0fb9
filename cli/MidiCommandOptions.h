// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Commands.h"
#include "MidiSettings.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// The arguments of receive, send and identify: the positional ones and --in, --out, --channel
// (each defaulting to the app's stored setting), plus the command's own flags.
struct MidiCommandOptions {
    std::vector<std::string> positional;
    std::string inputDevice;
    std::string outputDevice;
    std::uint8_t channel = 0; // index 0-15
    std::optional<std::string> systemName; // --name
    bool yes = false;                      // --yes
    std::set<std::string> flags;           // the command's flags that were given ("--verify")
};

// The options the parser found, with the app's settings where they were not given; nullopt on a
// usage error (a channel that is not 1-16).
std::optional<MidiCommandOptions> midiCommandOptions(const CommandArgs& args);
