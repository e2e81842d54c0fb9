// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliSupport.h"
#include "Commands.h"

#include <string>

// Runs one export command: DISK SYSTEM OUT. Opens the Disk, has the session export the System's
// row, and shows progress on the transfers' progress bar; Ctrl+C stops the export at its next step,
// so that it removes its temporary files and leaves the target as it was. `whenEmpty` is the note
// printed on stderr as a "warning: " line when the export had nothing to pack and wrote no archive
// ("" for none); it may name the System with "%s". What went wrong once the archive was in place
// is printed as "warning: " lines too. Returns the exit status.
int runExportCommand(const CommandArgs& args, ExportFormat format, const std::string& whenEmpty);
