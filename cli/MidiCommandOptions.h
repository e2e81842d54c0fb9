// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Commands.h"
#include "MidiSettings.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// The arguments of receive and send: the positional ones and --in, --out, --channel (each
// defaulting to the app's stored setting), plus the command's own flags.
struct MidiCommandOptions {
    std::vector<std::string> positional;
    std::string inputDevice;
    std::string outputDevice;
    std::uint8_t channel = 0; // index 0-15
    std::optional<std::string> systemName; // --name
    bool yes = false;                      // --yes
    std::set<std::string> flags;           // the command's own flags that were given ("--verify")
};

// Parses the arguments; nullopt on a usage error (unknown option, missing value, channel not
// 1-16, wrong count of positional arguments).
std::optional<MidiCommandOptions> parseMidiCommandOptions(const CommandArgs& args, std::size_t positionalCount,
                                                          bool acceptsName, bool acceptsYes,
                                                          const std::set<std::string>& acceptedFlags = {},
                                                          bool acceptsChannel = true);
