// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Commands.h"
#include "InstrumentImport.h"

#include <functional>
#include <optional>
#include <string>

// What import-sf2 and import-sfz share: DISK, SYSTEM, FILE and the options --name and --rate,
// then the multisound built from the instrument and added to SYSTEM (made when missing), as
// import-wav adds its own.
struct InstrumentImportArgs {
    std::string disk;
    std::string system;
    std::string file;
    std::optional<std::string> name; // none: the instrument's own name made a DSS-1 name
    std::optional<int> rate;         // none: auto
};

// DISK SYSTEM FILE [--name NAME] [--rate ...] as parsed; none for a usage error (a rate that is not
// one of the DSS-1's, a count of arguments other than three).
std::optional<InstrumentImportArgs> parseInstrumentImportArgs(const CommandArgs& args);

// Opens DISK for change, makes the import of the instrument that `load` reads (after the lock is
// held and DISK found writable), prints its warnings, chooses the rate, builds, adds and saves, and
// prints the line "Added ..." as import-wav does. Returns the exit status.
int runInstrumentImport(const InstrumentImportArgs& args, const std::function<Instrument()>& load,
                        const std::string& nextStep);
