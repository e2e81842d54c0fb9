// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli add DISK SOURCE...: every System of each SOURCE (a Disk file, a floppy system file, or
// a folder searched for both) added to DISK, which is saved once at the end.
#include "CliSupport.h"
#include "Commands.h"
#include "DiskAdd.h"
#include "DiskSession.h"
#include "ProgressBar.h"

#include <iostream>

int runAdd(const CommandArgs& args)
{
    const std::vector<std::string>& sources = args.positional();
    const std::string& diskPath = sources[0];

    // Holds DISK's lock from load to save, as the other commands that change a Disk do.
    DiskSession session;
    openForChange(session, diskPath, "add to that.");
    printLoadWarnings(session.loadReport());
    const bool existed = !session.loadReport().filesRead.empty();

    std::vector<std::string> files;
    for (auto source = sources.begin() + 1; source != sources.end(); ++source) {
        const std::vector<std::string> found = addSourceFiles({*source}, diskPath);
        if (found.empty()) // a folder without any
            std::cerr << "warning: " << terminalSafe(*source) << ": no Disk file or DSS-1 floppy system file was found there.\n";
        files.insert(files.end(), found.begin(), found.end());
    }
    AddOutcome outcome;
    {
        CancelOnInterrupt cancel;
        const ProgressCallback progress = terminalProgress(cancel.flag());
        outcome = addSources(
            session.disk(), diskPath, files,
            [&](std::size_t i, std::size_t total, const std::string& path) {
                return progress("Adding " + path, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(total), false);
            },
            [](const std::string& line) {
                clearWaitingStatus(); // on a line of its own; the bar comes back after it
                std::cerr << "warning: " << terminalSafe(line) << '\n';
            });
        if (!outcome.cancelled)
            progress("Adding", static_cast<std::uint32_t>(files.size()), static_cast<std::uint32_t>(files.size()), true);
    }
    if (outcome.cancelled) {
        std::cerr << "Cancelled.\n";
        return 1; // DISK stays as it was
    }
    if (session.modified() || !existed)
        session.save();
    return outcome.failed ? 1 : 0;
}
