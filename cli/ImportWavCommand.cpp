// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli import-wav DISK SYSTEM NAME FILE... [--rate auto|48000|32000|24000|16000] [--root KEY]
// [--gain DB] [--no-loop]: a new multisound from audio files, one sound per file, added to SYSTEM.
#include "CliSupport.h"
#include "Commands.h"
#include "DiskSession.h"
#include "ImportTarget.h"
#include "KeyNames.h"
#include "MultisoundImport.h"
#include "MultisoundName.h"
#include "ProgressBar.h"
#include "SystemLimits.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

struct ImportOptions {
    std::vector<std::string> positional;
    std::optional<int> rate; // none: auto
    std::optional<int> rootKey;
    std::optional<double> gainDb;
    bool loops = true;
};

// A gain in decibels, such as "-3", "+6" or "1.5", within 60 dB either way.
std::optional<double> parseGain(const std::string& text)
{
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    const char* first = text.c_str() + (text[0] == '+' ? 1 : 0); // from_chars takes no plus sign
    const char* last = text.c_str() + text.size();
    double db = 0;
    const auto [end, error] = std::from_chars(first, last, db, std::chars_format::fixed);
    if (error != std::errc() || end != last || !(db >= -60.0 && db <= 60.0))
        return std::nullopt;
    return db;
}

std::optional<ImportOptions> parseOptions(const CommandArgs& args)
{
    ImportOptions options;
    options.positional = args.positional();
    for (const auto& value : args.values("--gain")) {
        options.gainDb = parseGain(value);
        if (!options.gainDb)
            return std::nullopt;
    }
    for (const auto& value : args.values("--root")) {
        options.rootKey = parseKey(value);
        if (!options.rootKey)
            return std::nullopt;
    }
    for (const auto& value : args.values("--rate")) {
        if (!parseImportRate(value, options.rate))
            return std::nullopt;
    }
    options.loops = !args.has("--no-loop");
    return options;
}

} // namespace

int runImportWav(const CommandArgs& args)
{
    const auto options = parseOptions(args);
    if (!options)
        return args.usageError();
    const std::string& systemArgument = options->positional[1];
    const std::string name = newMultisoundName(options->positional[2]);
    const std::vector<std::string> files(options->positional.begin() + 3, options->positional.end());

    // Holds DISK's lock from load to save; a DISK that does not exist yet is made as New makes one.
    DiskSession session;
    openForChange(session, options->positional[0], "import the audio files into that.");
    printLoadWarnings(session.loadReport());
    Disk& disk = session.disk();
    const ImportTarget target(disk, existingSystemIndex(disk, systemArgument), systemArgument);
    target.checkName(name);
    const System& system = target.system();

    MultisoundImport::Options importOptions;
    importOptions.rootKey = options->rootKey;
    importOptions.loops = options->loops;
    importOptions.gainDb = options->gainDb;
    MultisoundImport import(files, importOptions);
    std::size_t warned = 0;
    const auto warnings = [&] {
        for (; warned < import.notes().size(); ++warned)
            std::cerr << "warning: " << terminalSafe(import.notes()[warned]) << '\n';
    };
    warnings();

    const ImportPlan plan{import.wordsAtEachRate(), target.wordsFree(disk)};
    const std::optional<int> rate = plan.choose(options->rate, options->rate ? 48000 : import.sufficientRate());
    if (!rate)
        throw std::runtime_error("The multisound " + terminalSafe(name) + " does not fit into the System named " + terminalSafe(system.name)
                                 + (options->rate ? " at " + std::to_string(*options->rate) + " Hz" : " at any rate")
                                 + ":\n" + plan.text().substr(0, plan.text().size() - 1));

    Multisound multisound;
    {
        CancelOnInterrupt cancel;
        multisound = import.build(name, *rate, target.nextNumber(), terminalProgress(cancel.flag()));
    }
    warnings();
    const unsigned row = target.add(disk, multisound);
    session.save();
    printMultisoundAdded(disk, row, name, import.soundCount(), *rate, multisound);
    return 0;
}
