// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "CliSupport.h"
#include "MidiCommandOptions.h"
#include "MidiCommandSession.h"
#include "ProgressBar.h"

#include <iostream>
#include <string>

namespace {

const char* const kUsage = "tabrel-cli send DISK SYSTEM [--in NAME] [--out NAME] [--channel N] [--yes]";

// The app's question, asked on the terminal; true for a yes.
bool confirmed()
{
    std::cerr << "This will overwrite the System currently in your DSS-1. Are you sure you want to Send? [y/N] "
              << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

} // namespace

int runSend(const CommandArgs& args)
{
    const auto options = parseMidiCommandOptions(args, 2, false, true);
    if (!options)
        return usageError(kUsage);
    const bool terminal = stdinIsTerminal() && stderrIsTerminal();
    if (!options->yes && !terminal)
        return usageError(std::string(kUsage) + "\n(without a terminal to ask on, send needs --yes)");

    DiskSession disk;
    disk.open(options->positional[0]);
    printLoadWarnings(disk.loadReport());
    SystemImage image = disk.disk().systemImageAt(resolveSystemIndex(disk.disk(), options->positional[1]));
    if (!options->yes && !confirmed()) {
        std::cerr << "Nothing was sent.\n";
        return 1;
    }

    CancelOnInterrupt cancel;
    MidiCommandSession session(options->inputDevice, options->outputDevice, options->channel,
                               "Could not communicate with the DSS-1. Please check the MIDI connection. "
                               "Make sure the DSS-1 is powered on.");
    if (!image.send(session.protocol(), terminalProgress(cancel.flag(), TransferClock::forSend(image)))) {
        std::cerr << "Cancelled.\n";
        return 1;
    }
    return 0;
}
