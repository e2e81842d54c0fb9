// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportCommand.h"

// Exports one System as an SFZ archive, with a note for an empty one.
int runExportSfz(const CommandArgs& args)
{
    return runExportCommand(args, ExportFormat::sfz,
                            "The System %s holds no multisounds: no SFZ archive was written.");
}
