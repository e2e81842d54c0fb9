// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"
#include "LoadReport.h"

#include <string>

// Fills a new, empty Disk from a DSS-1 floppy system file's bytes: one System per slot in use
// (named "System A" to "System D") and, in the pool, every multisound of the system file's
// directory, each read from its ".DMS" file in directory. Nothing here throws: a missing or
// unreadable ".DMS" file gives an empty multisound. A rescue must say what it could not
// rescue: report, when given, gets every ".DMS" file read (filesRead) and every problem: a
// ".DMS" file missing, not a regular file, unreadable, short or stating more than it can hold,
// programs that name multisounds beyond the directory, bytes that MIDI cannot carry. Problems of
// the system file itself name the file "".
void importFloppySystem(Disk& disk, const ByteVector& data, const std::string& directory, const std::string& diskName,
                        LoadReport* report = nullptr);

// The ".DMS" file name of a directory entry: "?" becomes "!", spaces are dropped.
std::string floppyFileName(const std::string& entryName);

// The path of the entry's ".DMS" file in directory, or an empty string when the name could
// reach outside the directory (it holds "/", "\" or a 0x00 byte, or names "." or "..").
// When no file of exactly that name exists, a file whose name matches it without regard to
// letter case is taken: floppy copies often arrive in lower case.
std::string findFloppyFile(const std::string& directory, const std::string& fileName);
