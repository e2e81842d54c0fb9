#include "Commands.h"

#include "AtomicFile.h"
#include "CliSupport.h"
#include "DiskFile.h"
#include "MidiCommandOptions.h"
#include "MidiCommandSession.h"
#include "ProgressBar.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace {

const char* const kUsage = "tabrel-cli receive DISK [--in NAME] [--out NAME] [--channel N] [--name SYSTEM_NAME]";

std::unique_ptr<Disk> diskToReceiveInto(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::make_unique<Disk>("New Disk"); // as the app's New makes one
    // Saving the Disk over a floppy system file would destroy it: those are only read.
    if (isFloppySystemFile(readWholeFile(path)))
        throw std::runtime_error("The file is a DSS-1 floppy system file, which Tabrel only reads. "
                                 "Convert it to a Disk file first and receive into that.");
    return openDiskFile(path);
}

} // namespace

int runReceive(const CommandArgs& args)
{
    const auto options = parseMidiCommandOptions(args, 1, true, false);
    if (!options)
        return usageError(kUsage);
    const std::string& path = options->positional[0];
    // Everything that can fail before the Disk file is written leaves it as it was.
    auto disk = diskToReceiveInto(path);

    SystemImage image;
    image.name = "New System";
    bool completed = false;
    {
        CancelOnInterrupt cancel;
        MidiCommandSession session(options->inputDevice, options->outputDevice, options->channel,
                                   "Could not communicate with the DSS-1. Please check the MIDI connection. "
                                   "Make sure the DSS-1 is powered on");
        completed = image.receive(session.protocol(), terminalProgress(cancel.flag()));
    }
    if (!completed) {
        std::cerr << "Cancelled.\n";
        return 1;
    }
    image.name = options->systemName ? *options->systemName : disk->nextNewSystemName();
    disk->addSystem(image);
    disk->save(path);
    return 0;
}
