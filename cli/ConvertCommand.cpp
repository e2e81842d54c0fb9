// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli convert IN OUT: IN (a Disk file or a floppy system file) written as the Disk file OUT.
#include "CliSupport.h"
#include "Commands.h"

int runConvert(const CommandArgs& args)
{
    if (args.size() != 2 || args[0].empty() || args[1].empty() || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0)
        return usageError("tabrel-cli convert IN OUT");
    DiskSession session;
    session.open(args[0]);
    printLoadWarnings(session.loadReport());
    // Never over a file IN was read from: the Disk file itself, or the floppy set's .DS1 and .DMS files.
    session.saveCopyAs(args[1]);
    return 0;
}
