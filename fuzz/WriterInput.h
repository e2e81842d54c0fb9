// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"

#include <cstdint>
#include <cstddef>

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
    multisound.pcmData.assign(data + 2 + split, data + size);
    return multisound;
}
