// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportCommand.h"

int runExportWav(const CommandArgs& args)
{
    // A System without multisounds still gives an archive: LoopInfo.txt with its header.
    return runExportCommand(args, ExportFormat::wave, "");
}
