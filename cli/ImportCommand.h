// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioImport.h"
#include "DiskSession.h"

#include <optional>
#include <string>

// How import-wav, import-sf2 and import-sfz end once their files are decoded and the name is
// known: the name checked, the import's warnings on standard error, the rate asked or (none) auto,
// the build behind a progress bar that Ctrl+C cancels, the warnings the build found, the add, the
// save, and the line "Added ...". Returns the exit status.
int finishImport(DiskSession& session, AudioImport& import, const std::string& name, std::optional<int> rate);
