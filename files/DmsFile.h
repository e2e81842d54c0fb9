// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoadReport.h"
#include "Multisound.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A multisound from a DSS-1 floppy ".DMS" file. The name (8 characters) and the number come
// from the system file's directory. A file that cannot be opened or is empty gives a multisound
// of zero length without sounds or samples; no error is reported.
std::unique_ptr<Multisound> loadDms(const std::string& path, std::uint8_t number, const std::string& name);

// What a ".DMS" file held that its multisound could not take over: (problem, what was kept).
using DmsNotes = std::vector<std::pair<std::string, std::string>>;

// The same from the file's bytes. The multisound keeps every whole sound record and sample word
// the file holds, up to the 16 sounds the file has room for and the 19 bits of length a block
// can state; notes, when given, says what was cut and why.
std::unique_ptr<Multisound> multisoundFromDms(const ByteVector& file, std::uint8_t number, const std::string& name,
                                              DmsNotes* notes = nullptr);

// loadDms for a floppy import: the problems name the file (missing, not a regular file,
// unreadable, empty, short, clamped), and read says whether the file was read at all.
struct DmsLoad {
    std::unique_ptr<Multisound> multisound;
    std::vector<LoadProblem> problems;
    bool read = false;
};
DmsLoad loadDmsReporting(const std::string& path, std::uint8_t number, const std::string& name);
