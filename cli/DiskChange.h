#pragma once

#include "Commands.h"
#include "Disk.h"

#include <memory>
#include <optional>
#include <string>

// The commands that change DISK: they load it, change it and save it safely. They never write a
// floppy system file (those are only read). A command that may start a Disk (import-wav) gets a
// new one, as the app's New makes it, when DISK does not exist yet.
std::unique_ptr<Disk> openDiskToChange(const std::string& path, bool createWhenMissing);
void saveChangedDisk(Disk& disk, const std::string& path);

// Whether the arguments ask for a command's help ("COMMAND --help").
bool asksForHelp(const CommandArgs& args);

// Prints "usage: " + the usage line and the description on standard output; returns 0.
int printCommandHelp(const std::string& usageLine, const std::string& description);

// A program number argument 1-32 as a position 0-31, or none.
std::optional<unsigned> programArgument(const std::string& text);
