// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "CliSupport.h"
#include "FileIdentity.h"
#include "MidiCommandOptions.h"
#include "MidiCommandSession.h"
#include "ProgressBar.h"
#include "SendBackup.h"
#include "SendChoices.h"

#include <ctime>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// The app's question, asked on the terminal; true for a yes.
bool confirmed(bool programsOnly)
{
    std::cerr << (programsOnly ? "This will overwrite the 32 programs currently in your DSS-1."
                               : "This will overwrite the System currently in your DSS-1.")
              << " Are you sure you want to Send? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

// What the instrument holds, received into DISK and saved there before anything is sent. Throws
// with kBackupFailedLine as the second line when that fails; nullopt when it was cancelled.
std::optional<std::string> backUp(DiskSession& disk, Dss1Protocol& protocol, const std::atomic<bool>& cancel)
{
    SystemImage held;
    try {
        if (!held.receive(protocol, terminalProgress(cancel)))
            return std::nullopt;
        return keepBackup(disk, std::move(held), std::time(nullptr));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + "\n" + kBackupFailedLine);
    }
}

} // namespace

int runSend(const CommandArgs& args)
{
    const auto options = midiCommandOptions(args);
    if (!options)
        return args.usageError();
    const bool terminal = stdinIsTerminal() && stderrIsTerminal();
    if (!options->yes && !terminal)
        return usageError(usageLine(args.spec()) + "\n(without a terminal to ask on, send needs --yes)");
    SendChoices choices;
    choices.verify = options->flags.count("--verify") != 0;
    choices.programsOnly = options->flags.count("--programs-only") != 0;
    const bool backup = options->flags.count("--backup") != 0;

    // With a backup DISK is changed as receive changes it: locked from load to save, checked to
    // be writable first. It must exist: the System to send is in it.
    const std::string& path = options->positional[0];
    DiskSession disk;
    if (backup && fileIdentity(path))
        openForChange(disk, path, "send from that with a backup.");
    else
        disk.open(path);
    printLoadWarnings(disk.loadReport());
    SystemImage image = disk.disk().systemImageAt(resolveSystemIndex(disk.disk(), options->positional[1]));
    if (!options->yes && !confirmed(choices.programsOnly)) {
        std::cerr << "Nothing was sent.\n";
        return 1;
    }

    CancelOnInterrupt cancel;
    MidiCommandSession session(options->inputDevice, options->outputDevice, options->channel,
                               "Could not communicate with the DSS-1. Please check the MIDI connection. "
                               "Make sure the DSS-1 is powered on.");
    if (backup) {
        choices.backupName = backUp(disk, session.protocol(), cancel.flag());
        if (!choices.backupName) {
            std::cerr << "Cancelled.\nNothing was sent.\n";
            return 1;
        }
    }
    // The time left counts both phases of a Send that is read back.
    const SendOutcome outcome = sendAsChosenTimed(image, session.protocol(), choices, timedTerminalProgress(cancel.flag()));
    if (!outcome.completed) {
        std::cerr << "Cancelled.\n" << (outcome.note.empty() ? "" : terminalSafe(outcome.note) + "\n");
        return 1;
    }
    session.finish();
    return 0;
}
