// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The DSS-1 carries 19-bit sample addresses and lengths as six 7-bit-clean bytes:
// each byte of the little-endian value is split into its upper seven bits and its
// lowest bit, and the lowest bit travels in bit 6 of the following byte.
constexpr int kMaxSplitValue = 0x7FFFF;

int readSplitValue(const std::uint8_t* p);
void writeSplitValue(std::uint8_t* p, int value);
