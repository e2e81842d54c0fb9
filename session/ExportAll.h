// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskSession.h"

#include <string>
#include <vector>

// Export > All Systems... and tabrel-cli export-all: every System of the open Disk as a ZIP
// archive of its own in one folder (made when missing), named by the System's safe file name
// plus ".zip"; a name that an earlier System of the run already took (letter case aside) gets
// " (2)", " (3)" ... An archive already in the folder under that name is replaced, safely (the
// old one stays whole until the new one is), as a second run over the same folder expects; a
// file that Tabrel only reads (a floppy system file, a file the Disk was read from) is refused.
// The first failure stops the run; the archives written before it stay.
struct ExportAllResult {
    std::vector<std::string> written; // the archives, in System order
    // "warning: " lines: Systems with nothing to pack (no archive), what could not be tidied away.
    std::vector<std::string> warnings;
};

// progress sees the whole run as one: (status text of the current System's export, step, steps).
ExportAllResult exportAllSystems(DiskSession& session, const std::string& folder, ExportFormat format,
                                 const ExportProgress& progress = {});

// The archive names the run gives, in System order (without the folder).
std::vector<std::string> exportAllNames(const Disk& disk);
