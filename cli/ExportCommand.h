#pragma once

#include "CliSupport.h"
#include "Commands.h"

#include "ExportArchive.h"

#include <string>

// Runs one export command: DISK SYSTEM OUT. Opens the Disk, hands the System to `exportArchive`
// and draws a progress bar on stderr when it is a terminal; Ctrl+C stops the export at its next
// step, so that it removes its temporary files and leaves the target as it was. `whenEmpty` is the
// failure text for an export that had nothing to pack ("" when that is no failure); it may name
// the System with "%s". Returns the exit status.
using ExportOperation = int (*)(const SystemImage&, const std::string&, const ExportProgress&);
int runExportCommand(const CommandArgs& args, const std::string& usageLine, ExportOperation exportArchive,
                     const std::string& whenEmpty);
