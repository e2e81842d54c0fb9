// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli import-wav DISK SYSTEM NAME FILE... [--rate auto|48000|32000|24000|16000] [--root KEY]
// [--gain DB] [--no-loop]: a new multisound from audio files, one sound per file, added to SYSTEM.
#include "CliSupport.h"
#include "Commands.h"
#include "DiskSession.h"
#include "ImportCommand.h"
#include "KeyNames.h"
#include "MultisoundImport.h"
#include "MultisoundName.h"

#include <charconv>
#include <memory>
#include <optional>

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
    const Disk& disk = session.disk();
    const ImportTarget target(disk, existingSystemIndex(disk, systemArgument), systemArgument);
    target.checkName(name);

    MultisoundImport::Options importOptions;
    importOptions.rootKey = options->rootKey;
    importOptions.loops = options->loops;
    importOptions.gainDb = options->gainDb;
    AudioImport import(disk, target, std::make_shared<MultisoundImport>(files, importOptions));
    return finishImport(session, import, name, options->rate);
}
