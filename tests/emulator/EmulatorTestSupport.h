// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dss1Emulator.h"
#include "SplitValue.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// F0 42 3n 0B function data... F7 (n = channel).
inline Bytes dss1Message(std::uint8_t channel, std::uint8_t function, const Bytes& data = {})
{
    // Sized once and filled in place: growing a five-byte vector by an insert makes GCC 12 at -O3
    // report a copy out of bounds that cannot happen (a known -Warray-bounds false positive).
    Bytes m(data.size() + 6);
    m[0] = 0xF0;
    m[1] = 0x42;
    m[2] = static_cast<std::uint8_t>(0x30 | channel);
    m[3] = 0x0B;
    m[4] = function;
    std::copy(data.begin(), data.end(), m.begin() + 5);
    m.back() = 0xF7;
    return m;
}

inline std::uint8_t sum7(const Bytes& data)
{
    unsigned sum = 0;
    for (auto b : data)
        sum += b;
    return static_cast<std::uint8_t>(sum & 0x7F);
}

// data followed by its checksum.
inline Bytes withChecksum(Bytes data)
{
    data.push_back(sum7(data));
    return data;
}

inline Bytes split(int value)
{
    Bytes b(6);
    writeSplitValue(b.data(), value);
    return b;
}

inline Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes pcmRequest(std::uint8_t channel, int start, int end)
{
    return dss1Message(channel, 0x14, concat(split(start), split(end)));
}

// A PCM data dump of the given sample bytes at the given word address.
inline Bytes pcmDump(std::uint8_t channel, int start, const Bytes& samples)
{
    const int end = start + static_cast<int>(samples.size() / 2);
    return dss1Message(channel, 0x43, withChecksum(concat(concat(split(start), split(end)), samples)));
}

inline Bytes ack(std::uint8_t channel, std::uint8_t code)
{
    return {0xF0, 0x42, static_cast<std::uint8_t>(0x30 | channel), 0x0B, code, 0xF7};
}

// Checksum byte of a reply (at L-2) against the sum of its bytes 5 ... L-3.
inline bool replyChecksumHolds(const Bytes& reply)
{
    return reply.size() >= 7 && reply[reply.size() - 2] == sum7(Bytes(reply.begin() + 5, reply.end() - 2));
}

// A multisound parameter block: number, name, sounds of the given lengths (total at offset 9).
inline Bytes multisoundBlock(std::uint8_t number, const char* name, const std::vector<int>& lengths)
{
    Bytes block(17 + 36 * lengths.size(), 0);
    block[0] = number;
    for (int i = 0; i < 8; ++i)
        block[1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(name[i]);
    int total = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        std::uint8_t* record = block.data() + 17 + 36 * i;
        record[0] = static_cast<std::uint8_t>(60 + i);
        record[1] = 60;
        writeSplitValue(record + 5, lengths[i]);
        total += lengths[i];
    }
    writeSplitValue(block.data() + 9, total);
    block[15] = static_cast<std::uint8_t>(lengths.size());
    return block;
}
