// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Chunk.h"

#include <cstdint>
#include <vector>

// The zero points that follow every sample in a SoundFont's sample data.
constexpr std::size_t kZeroPointsAfterSample = 46;

// Where addSound put a sound: indices into the sample chunk, ends exclusive.
struct SamplePlacement {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;

    bool operator==(const SamplePlacement&) const = default;
};

// The 16-bit sample data of every sample of a SoundFont.
class Chunk_smpl : public Chunk {
public:
    std::vector<std::int16_t> samples;

    Chunk_smpl() : Chunk("smpl") {}
    std::uint32_t totalSize() const override;
    void write(std::ostream& out) const override;

    // Appends a sound with at least four guard points before its loop start and after its loop
    // end, taken from the loop so that an interpolating player reads loop data across the seam,
    // then the 46 zero points every SoundFont sample must be followed by. A loop reaching past
    // the samples is cut at their end; when the loop is then empty the guards repeat the first
    // and the last sample. Nothing is ever read outside v.
    SamplePlacement addSound(const std::vector<std::int16_t>& v, std::uint32_t loopStart, std::uint32_t loopEnd);
};
