// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli import-sf2 DISK SYSTEM FILE [--preset N|NAME] [--name NAME] [--rate ...]: one preset of
// a SoundFont as a new multisound of SYSTEM. With --list (FILE alone, or DISK SYSTEM FILE) it
// prints the presets, number, bank and name, and changes nothing.
#include "CliSupport.h"
#include "InstrumentImportCommand.h"
#include "SoundFontInstrument.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <stdexcept>

namespace {

int listPresets(const std::string& path)
{
    const SoundFont font(path);
    for (const std::size_t i : presetsInOrder(font)) {
        const SoundFontPreset& p = font.presets[i];
        std::cout << std::setw(3) << p.preset << ' ' << std::setw(3) << p.bank << "  " << escapedName(p.name) << '\n';
    }
    return 0;
}

} // namespace

int runImportSf2(const CommandArgs& args)
{
    if (args.has("--list")) {
        // FILE alone, or DISK SYSTEM FILE, and none of the import's options.
        const auto& rest = args.positional();
        if ((rest.size() != 1 && rest.size() != 3) || args.has("--preset") || args.has("--name") || args.has("--rate"))
            return args.usageError();
        return listPresets(rest.back());
    }
    const std::optional<std::string> presetText = args.value("--preset");
    const auto parsed = parseInstrumentImportArgs(args);
    if (!parsed)
        return args.usageError();
    return runInstrumentImport(*parsed, [&] {
        const SoundFont font(parsed->file);
        if (font.presets.empty())
            throw std::runtime_error("The SoundFont " + terminalSafe(parsed->file) + " holds no presets.");
        // Without --preset, the first preset of the lowest bank.
        const std::size_t preset = presetText ? findSoundFontPreset(font, *presetText) : presetsInOrder(font).front();
        return soundFontInstrument(font, preset);
    }, "import the SoundFont into that.");
}
