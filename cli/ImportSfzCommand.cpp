// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli import-sfz DISK SYSTEM FILE [--name NAME] [--rate ...]: an SFZ instrument as a new
// multisound of SYSTEM.
#include "InstrumentImportCommand.h"
#include "SfzReader.h"

int runImportSfz(const CommandArgs& args)
{
    const auto parsed = parseInstrumentImportArgs(args);
    if (!parsed)
        return args.usageError();
    return runInstrumentImport(*parsed, [&] { return sfzInstrument(parsed->file); }, "import the SFZ file into that.");
}
