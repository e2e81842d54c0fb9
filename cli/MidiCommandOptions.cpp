// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiCommandOptions.h"

#include "Dss1Protocol.h"

#include <cctype>

// Merges the command line with the stored MIDI settings: a device or channel given as an option
// wins over the stored one.
std::optional<MidiCommandOptions> midiCommandOptions(const CommandArgs& args)
{
    const MidiSettings settings = readMidiSettings();
    MidiCommandOptions options;
    options.positional = args.positional();
    options.inputDevice = args.value("--in").value_or(settings.inputDevice);
    options.outputDevice = args.value("--out").value_or(settings.outputDevice);
    options.channel = channelIndexFromSetting(settings.channel);
    options.systemName = args.value("--name");
    options.yes = args.has("--yes");
    // An option whose value text is empty takes no value, so it counts as a flag.
    for (const auto& option : args.spec().options)
        if (!*option.value && args.has(option.name))
            options.flags.insert(option.name);
    if (const auto value = args.value("--channel")) {
        // With two characters at most, checking the first and last covers them all, so std::stoi
        // cannot throw; "07" passes as 7.
        if (value->empty() || value->size() > 2 || !std::isdigit(static_cast<unsigned char>((*value)[0]))
            || !std::isdigit(static_cast<unsigned char>(value->back())))
            return std::nullopt;
        const int channel = std::stoi(*value);
        if (channel < 1 || channel > 16)
            return std::nullopt;
        // Channel 16 is stored as 15.
        options.channel = static_cast<std::uint8_t>(channel - 1);
    }
    return options;
}
