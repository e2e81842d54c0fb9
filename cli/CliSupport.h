#pragma once

#include "Disk.h"

#include <memory>
#include <string>

// Opens FILE/IN/DISK as the app's Open does: a Disk file, or a DSS-1 floppy system file with its
// ".DMS" files beside it. Throws std::runtime_error with the app's message when it cannot.
std::unique_ptr<Disk> openDiskFile(const std::string& path);

// SYSTEM argument: "#N" is the N-th System counted from 1; anything else is a System's name (the
// first System of that name). Returns the System's position in the Disk; throws std::runtime_error
// when none matches.
unsigned resolveSystemIndex(const Disk& disk, const std::string& systemArg);
