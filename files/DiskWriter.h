// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>

class Disk;

// The Disk file written straight from the Disk, byte for byte what encoding Disk::toBson gives:
// every document's size is worked out first (and checked against BSON's 32-bit sizes before a
// byte goes out), then the document is written front to back, the sample data and parameter
// blocks taken from the multisounds and programs in place.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// The number of bytes writeDiskFile gives. Throws std::runtime_error "The data is too large for a
// Disk file." when a document would pass BSON's 32-bit sizes.
std::size_t diskFileSize(const Disk& disk);
void writeDiskFile(const Disk& disk, const ByteSink& sink);
