// SPDX-License-Identifier: GPL-3.0-or-later
#include "SplitValue.h"

// Converts between an integer and its six-byte form, the reader undoing the writer for values from
// 0 to kMaxSplitValue.
int readSplitValue(const std::uint8_t* p)
{
    return ((p[0] & 0x7F) << 1) | ((p[1] >> 6) & 1) | ((p[2] & 0x7F) << 9) | (((p[3] >> 6) & 1) << 8)
         | ((p[4] & 3) << 17) | (((p[5] >> 6) & 1) << 16);
}

void writeSplitValue(std::uint8_t* p, int value)
{
    // Bits above bit 18 are dropped. 300 (0x12C) is written as 22, 0, 0, 64, 0, 0.
    const auto v = static_cast<unsigned>(value);
    p[0] = static_cast<std::uint8_t>((v >> 1) & 0x7F);
    p[1] = static_cast<std::uint8_t>((v & 1) << 6);
    p[2] = static_cast<std::uint8_t>((v >> 9) & 0x7F);
    p[3] = static_cast<std::uint8_t>(((v >> 8) & 1) << 6);
    p[4] = static_cast<std::uint8_t>((v >> 17) & 3);
    p[5] = static_cast<std::uint8_t>(((v >> 16) & 1) << 6);
}
