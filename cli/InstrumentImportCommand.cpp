// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentImportCommand.h"

#include "CliSupport.h"
#include "DiskSession.h"
#include "ImportTarget.h"
#include "MultisoundName.h"
#include "ProgressBar.h"
#include "SystemLimits.h"

#include <iostream>
#include <stdexcept>

std::optional<InstrumentImportArgs> parseInstrumentImportArgs(const CommandArgs& args)
{
    InstrumentImportArgs parsed;
    const std::vector<std::string>& positional = args.positional();
    if (positional.size() != 3)
        return std::nullopt;
    parsed.name = args.value("--name");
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
    Disk& disk = session.disk();
    // Refused before the instrument's file is read when the System is full.
    const ImportTarget target(disk, existingSystemIndex(disk, args.system), args.system);
    const System& system = target.system();

    InstrumentImport import(load());
    const std::string name = given ? *given : multisoundNameFor(import.instrumentName());
    target.checkName(name);
    for (const auto& note : import.notes())
        std::cerr << "warning: " << terminalSafe(note) << '\n';
    const std::size_t notesPrinted = import.notes().size();

    const ImportPlan plan{import.wordsAtEachRate(), target.wordsFree(disk)};
    const std::optional<int> rate = plan.choose(args.rate, args.rate ? 48000 : import.sufficientRate());
    if (!rate)
        throw std::runtime_error("The multisound " + terminalSafe(name) + " does not fit into the System named " + terminalSafe(system.name)
                                 + (args.rate ? " at " + std::to_string(*args.rate) + " Hz" : " at any rate")
                                 + ":\n" + plan.text().substr(0, plan.text().size() - 1));

    Multisound multisound;
    {
        CancelOnInterrupt cancel;
        multisound = import.build(name, *rate, target.nextNumber(), terminalProgress(cancel.flag()));
    }
    for (std::size_t i = notesPrinted; i < import.notes().size(); ++i) // found in the samples themselves
        std::cerr << "warning: " << terminalSafe(import.notes()[i]) << '\n';
    const unsigned row = target.add(disk, multisound);
    session.save();
    printMultisoundAdded(disk, row, name, import.soundCount(), *rate, multisound);
    return 0;
}
