// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzChecks.h"

#include "BSONDocument.h"
#include "DiskWriter.h"

#include <cstdlib>
#include <cstdio>

// Every check treats the Disk's own tree encoding, kept in first, as the yardstick. The cut sounds
// are thrown away, as that pass looks only for a crash or a sanitizer report. The two comparisons
// after it print a message and abort, which the fuzzer records as a failing input.
void checkLoadedDisk(const Disk& disk)
{
    for (const auto& multisound : disk.multisounds) {
        (void)multisound->name();
        (void)multisound->lengthInWords();
        for (int i = 0; i < multisound->soundCount(); ++i)
            (void)multisound->extractSound(static_cast<std::uint8_t>(i));
    }

    std::vector<std::uint8_t> first;
    disk.toBson().writeTo(first);
    // The save writes straight from the Disk; it must give the document tree's bytes.
    std::vector<std::uint8_t> streamed;
    writeDiskFile(disk, [&](std::span<const std::uint8_t> bytes) { streamed.insert(streamed.end(), bytes.begin(), bytes.end()); });
    if (streamed != first || diskFileSize(disk) != first.size()) {
        std::fprintf(stderr, "The Disk file written from the Disk differs from the document tree's.\n");
        std::abort();
    }
    // The tree is decoded anew from the bytes, so a value that the encoding loses or alters shows
    // as a difference between first and second.
    BSONDocument decoded;
    decoded.readFrom(first, 0);
    Disk reloaded;
    reloaded.fromBson(decoded);
    std::vector<std::uint8_t> second;
    reloaded.toBson().writeTo(second);
    if (first != second) {
        std::fprintf(stderr, "A Disk file written from a loaded Disk does not read back the same.\n");
        std::abort();
    }
}
