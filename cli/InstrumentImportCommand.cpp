// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentImportCommand.h"

#include "CliSupport.h"
#include "DiskSession.h"
#include "ImportCommand.h"
#include "MultisoundName.h"

#include <memory>

// Runs an instrument import in two steps: parsing the arguments touches no file, and the run then
// opens DISK for change, settles the target System and only after that calls load. One session
// stays alive from opening to finishImport, since the Disk reference and the target depend on it.
std::optional<InstrumentImportArgs> parseInstrumentImportArgs(const CommandArgs& args)
{
    InstrumentImportArgs parsed;
    const std::vector<std::string>& positional = args.positional();
    if (positional.size() != 3)
        return std::nullopt;
    parsed.name = args.value("--name");
    // One bad --rate rejects the whole command, even when another one given is good.
    for (const auto& value : args.values("--rate"))
        if (!parseImportRate(value, parsed.rate))
            return std::nullopt;
    parsed.disk = positional[0];
    parsed.system = positional[1];
    parsed.file = positional[2];
    return parsed;
}

int runInstrumentImport(const InstrumentImportArgs& args, const std::function<Instrument()>& load,
                        const std::string& nextStep)
{
    // A name given is checked before anything is read.
    const std::optional<std::string> given = args.name ? std::optional(newMultisoundName(*args.name)) : std::nullopt;

    DiskSession session;
    openForChange(session, args.disk, nextStep);
    printLoadWarnings(session.loadReport());
    const Disk& disk = session.disk();
    // Refused before the instrument's file is read when the System is full.
    const ImportTarget target(disk, existingSystemIndex(disk, args.system), args.system);

    auto instrument = std::make_shared<InstrumentImport>(load());
    // Without --name the name comes from the instrument, so it cannot be known before load() has
    // returned.
    const std::string name = given ? *given : multisoundNameFor(instrument->instrumentName());
    AudioImport import(disk, target, instrument);
    return finishImport(session, import, name, args.rate);
}
