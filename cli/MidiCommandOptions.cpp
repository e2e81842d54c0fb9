// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiCommandOptions.h"

#include "Dss1Protocol.h"

#include <cctype>

std::optional<MidiCommandOptions> parseMidiCommandOptions(const CommandArgs& args, std::size_t positionalCount,
                                                          bool acceptsName, bool acceptsYes,
                                                          const std::set<std::string>& acceptedFlags, bool acceptsChannel)
{
    const MidiSettings settings = readMidiSettings();
    MidiCommandOptions options;
    options.inputDevice = settings.inputDevice;
    options.outputDevice = settings.outputDevice;
    options.channel = channelIndexFromSetting(settings.channel);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--in" || arg == "--out" || (acceptsChannel && arg == "--channel")
                                || (acceptsName && arg == "--name");
        if (takesValue) {
            if (i + 1 >= args.size())
                return std::nullopt;
            const std::string& value = args[++i];
            if (arg == "--in") {
                options.inputDevice = value;
            } else if (arg == "--out") {
                options.outputDevice = value;
            } else if (arg == "--name") {
                options.systemName = value;
            } else {
                if (value.empty() || value.size() > 2 || !std::isdigit(static_cast<unsigned char>(value[0]))
                    || !std::isdigit(static_cast<unsigned char>(value.back())))
                    return std::nullopt;
                const int channel = std::stoi(value);
                if (channel < 1 || channel > 16)
                    return std::nullopt;
                options.channel = static_cast<std::uint8_t>(channel - 1);
            }
        } else if (acceptsYes && arg == "--yes") {
            options.yes = true;
        } else if (acceptedFlags.count(arg) != 0) {
            options.flags.insert(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return std::nullopt;
        } else {
            options.positional.push_back(arg);
        }
    }
    if (options.positional.size() != positionalCount)
        return std::nullopt;
    return options;
}
