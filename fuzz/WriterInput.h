// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the writers' fuzz targets share: their input, and the checks on what was written.

#include "Multisound.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A multisound from fuzz bytes: the first two bytes say how many of the rest are the parameter
// block, the others are the sample data. Both may be any size, as a damaged Disk file's can.
inline Multisound writerInput(const std::uint8_t* data, std::size_t size)
{
    Multisound multisound;
    if (size < 2)
        return multisound;
    const std::size_t rest = size - 2;
    const std::size_t split = rest == 0 ? 0 : (static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8) % (rest + 1);
    multisound.params.assign(data + 2, data + 2 + split);
    multisound.setPcmData(ByteVector(data + 2 + split, data + size));
    return multisound;
}

// The little-endian 32-bit number at `at` of a written file.
inline std::uint32_t le32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8
         | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16
         | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Names the broken expectation, so that a crash artifact explains itself.
#define require(condition)                                                                                              \
    do {                                                                                                                \
        if (!(condition)) {                                                                                             \
            std::fprintf(stderr, "The written file breaks: %s\n", #condition);                                          \
            std::abort();                                                                                               \
        }                                                                                                               \
    } while (false)
