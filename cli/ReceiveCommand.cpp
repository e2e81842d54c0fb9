// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "CliSupport.h"
#include "MidiCommandOptions.h"
#include "MidiCommandSession.h"
#include "ProgressBar.h"

#include <iostream>

int runReceive(const CommandArgs& args)
{
    const auto options = midiCommandOptions(args);
    if (!options)
        return args.usageError();
    // Holds DISK's lock until the System is saved into it, so a second receive into the same Disk
    // waits and then adds its System to this one's; checks that DISK can be written before the
    // transfer starts. Everything that fails before the save leaves DISK as it was.
    DiskSession disk;
    openForChange(disk, options->positional[0], "receive into that.");
    printLoadWarnings(disk.loadReport());

    SystemImage image;
    image.name = "New System";
    bool completed = false;
    {
        CancelOnInterrupt cancel;
        MidiCommandSession midi(options->inputDevice, options->outputDevice, options->channel,
                                "Could not communicate with the DSS-1. Please check the MIDI connection. "
                                "Make sure the DSS-1 is powered on");
        completed = image.receive(midi.protocol(), terminalProgress(cancel.flag(), TransferClock::forReceive(image)));
    }
    if (!completed) {
        std::cerr << "Cancelled.\n";
        return 1;
    }
    disk.addReceived(std::move(image), options->systemName);
    disk.save();
    return 0;
}
