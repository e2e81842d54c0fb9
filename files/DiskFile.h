// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The size of a DSS-1 floppy system file (".DS1").
constexpr std::size_t kFloppySystemFileSize = 11979;

// Whether a file's bytes are a DSS-1 floppy system file rather than a Disk file. Only files of
// exactly 11979 bytes can be; one that begins like a Disk file (its size field says 11979, its
// first element is a string keyed "Type" or "Version") is a Disk file all the same.
bool isFloppySystemFile(std::span<const std::uint8_t> data);

class BSONSource;
class Disk;
struct LoadReport;
// The Disk file reader of Disk::load, on any source (a file streamed, bytes in memory): reads
// into the Disk, appends to report what the data holds that MIDI cannot carry (naming the file
// ""), and throws std::runtime_error with the load's messages.
void readDiskFile(Disk& disk, BSONSource& source, LoadReport& report);
