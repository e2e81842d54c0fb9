// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli convert IN OUT: IN (a Disk file or a floppy system file) written as the Disk file OUT.
#include "CliSupport.h"
#include "Commands.h"

int runConvert(const CommandArgs& args)
{
    const auto& in = args.positional()[0];
    const auto& out = args.positional()[1];
    if (in.empty() || out.empty())
        return args.usageError();
    DiskSession session;
    session.open(in);
    printLoadWarnings(session.loadReport());
    // Never over a file IN was read from: the Disk file itself, or the floppy set's .DS1 and .DMS files.
    session.saveCopyAs(out);
    return 0;
}
