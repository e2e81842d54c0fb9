// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli add DISK SOURCE...: every System of each SOURCE (a Disk file, a floppy system file, or
// a folder searched for both) added to DISK, which is saved once at the end.
#include "CliSupport.h"
#include "Commands.h"
#include "DiskAdd.h"
#include "DiskSession.h"
#include "ProgressBar.h"

#include <iostream>

namespace {

const char* const kUsage = "tabrel-cli add DISK SOURCE...";

// An error's lines as one warning line.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (const char c : text)
        line += c == '\n' ? std::string(" ") : std::string(1, c);
    return line;
}

} // namespace

int runAdd(const CommandArgs& args)
{
    for (const auto& arg : args)
        if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-')
            return usageError(kUsage);
    if (args.size() < 2)
        return usageError(kUsage);
    const std::string& diskPath = args[0];

    // Holds DISK's lock from load to save, as the other commands that change a Disk do.
    DiskSession session;
    openForChange(session, diskPath, "add to that.");
    printLoadWarnings(session.loadReport());
    const bool existed = !session.loadReport().filesRead.empty();

    std::vector<std::string> files;
    for (const auto& file : addSourceFiles(CommandArgs(args.begin() + 1, args.end()), diskPath)) {
        if (isSameDiskFile(file, diskPath))
            std::cerr << "warning: " << terminalSafe(file) << " is the Disk being added to; it is passed over.\n";
        else
            files.push_back(file);
    }

    bool failed = false;
    {
        CancelOnInterrupt cancel;
        const ProgressCallback progress = terminalProgress(cancel.flag());
        const auto total = static_cast<std::uint32_t>(files.size());
        for (std::uint32_t i = 0; i < total; ++i) {
            if (!progress("Adding " + terminalSafe(files[i]), i, total, false)) {
                std::cerr << "Cancelled.\n";
                return 1; // DISK stays as it was
            }
            try {
                const SourceAdded added = addSystemsFrom(session.disk(), files[i]);
                if (!added.report.clean() || !added.renamed.empty())
                    clearWaitingStatus(); // the warnings on lines of their own; the bar comes back after them
                printLoadWarnings(added.report);
                for (const auto& line : added.renameLines())
                    std::cerr << "warning: " << terminalSafe(line) << '\n';
            } catch (const std::exception& e) {
                clearWaitingStatus();
                std::cerr << "warning: " << terminalSafe(files[i]) << ": " << terminalSafe(oneLine(e.what())) << '\n';
                failed = true;
            }
        }
        progress("Adding", total, total, true);
    }
    if (session.modified() || !existed)
        session.save();
    return failed ? 1 : 0;
}
