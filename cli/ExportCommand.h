#pragma once

#include "CliSupport.h"
#include "Commands.h"

#include <string>

// Runs one export command: DISK SYSTEM OUT. Opens the Disk, has the session export the System's
// row, and shows progress on the transfers' progress bar; Ctrl+C stops the export at its next step,
// so that it removes its temporary files and leaves the target as it was. `whenEmpty` is the
// failure text for an export that had nothing to pack ("" when that is no failure); it may name
// the System with "%s". Returns the exit status.
int runExportCommand(const CommandArgs& args, const std::string& usageLine, ExportFormat format,
                     const std::string& whenEmpty);
