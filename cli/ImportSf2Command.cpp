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

const char* const kUsage = "tabrel-cli import-sf2 DISK SYSTEM FILE [--preset N|NAME] [--name NAME] "
                           "[--rate auto|48000|32000|24000|16000] | import-sf2 FILE --list";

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
    if (std::find(args.begin(), args.end(), "--list") != args.end()) {
        std::vector<std::string> rest;
        for (const auto& arg : args)
            if (arg != "--list")
                rest.push_back(arg);
        if ((rest.size() != 1 && rest.size() != 3)
            || std::any_of(rest.begin(), rest.end(), [](const std::string& a) { return a.rfind("--", 0) == 0; }))
            return usageError(kUsage);
        return listPresets(rest.back());
    }
    std::optional<std::string> presetText;
    const auto parsed = parseInstrumentImportArgs(args, [&](const CommandArgs& all, std::size_t& i) {
        if (all[i] != "--preset" || i + 1 >= all.size())
            return false;
        presetText = all[++i];
        return true;
    });
    if (!parsed)
        return usageError(kUsage);
    return runInstrumentImport(*parsed, [&] {
        const SoundFont font(parsed->file);
        if (font.presets.empty())
            throw std::runtime_error("The SoundFont " + parsed->file + " holds no presets.");
        // Without --preset, the first preset of the lowest bank.
        const std::size_t preset = presetText ? findSoundFontPreset(font, *presetText) : presetsInOrder(font).front();
        return soundFontInstrument(font, preset);
    }, "import the SoundFont into that.");
}
