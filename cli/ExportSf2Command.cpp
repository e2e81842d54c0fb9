// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportCommand.h"

// Exports one System as a SoundFont archive, with a note for an empty one.
int runExportSf2(const CommandArgs& args)
{
    return runExportCommand(args, ExportFormat::soundFont,
                            "The System %s holds no multisounds: no SoundFont archive was written.");
}
