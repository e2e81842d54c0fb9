// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ioapi.h>

#include <cstdint>

class SafeOutputFile;

// minizip's file access for an archive being written: every write and seek goes to the
// safe-output service's temporary file, so the archive replaces its target only once complete
// and flushed to the device, like every file this program writes. minizip asks to "open" the
// archive by a name; the name is ignored, the stream is always this file. Nothing here throws
// (minizip is C): a failure is kept by the file and answered with minizip's error values.
struct ZipOutput {
    explicit ZipOutput(SafeOutputFile& file) : file(file) {}
    SafeOutputFile& file;
    std::uint64_t end = 0; // the furthest byte written, for a seek from the end
};
zlib_filefunc_def zipFunctionsWritingTo(ZipOutput& output);
