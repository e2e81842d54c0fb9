// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChunkSmpl.h"

#include "LittleEndian.h"

#include <algorithm>
#include <ostream>

namespace {
// Gathers the samples of many sounds in one 16-bit array and writes it as a single chunk. The
// array marks no borders between sounds, so the placement addSound returns tells where each one
// lies. Sounds must be added before write to be part of the output.
constexpr std::uint32_t kGuardPoints = 4;
} // namespace

std::uint32_t Chunk_smpl::totalSize() const
{
    return 8 + 2 * static_cast<std::uint32_t>(samples.size());
}

void Chunk_smpl::write(std::ostream& out) const
{
    writeHeader(out);
    littleEndian::putSamples16(out, samples);
}

SamplePlacement Chunk_smpl::addSound(const std::vector<std::int16_t>& v, std::uint32_t loopStart, std::uint32_t loopEnd)
{
    const auto n = static_cast<std::uint32_t>(v.size());
    const auto s = static_cast<std::uint32_t>(samples.size());
    const std::uint32_t end = std::min(loopEnd, n);
    // Limiting begin to end keeps the unsigned loopLength from wrapping when the loop starts past
    // its end.
    const std::uint32_t begin = std::min(loopStart, end);
    const std::uint32_t loopLength = end - begin;

    SamplePlacement placement{s, s + n, s + begin, s + end};
    if (n == 0)
        return placement;

    samples.reserve(samples.size() + n + 2 * kGuardPoints + kZeroPointsAfterSample);
    if (begin < kGuardPoints) {
        const std::uint32_t d = kGuardPoints - begin;
        for (std::uint32_t j = 0; j < d; ++j) {
            // Point j lies d - j points before the sound's first sample; walking back from there
            // runs through the loop backwards, over and over.
            const std::uint32_t back = d - j;
            // The outer remainder matters when back is a multiple of loopLength, which would
            // otherwise give v[end]. A loop over samples 0 to 2 puts v[2], v[0], v[1], v[2] in
            // front.
            samples.push_back(loopLength == 0 ? v.front() : v[begin + (loopLength - back % loopLength) % loopLength]);
        }
        placement.start += d;
        placement.end += d;
        placement.loopStart += d;
        placement.loopEnd += d;
    }

    samples.insert(samples.end(), v.begin(), v.end());

    const std::uint32_t after = n - end;
    if (after < kGuardPoints) {
        const std::uint32_t k = kGuardPoints - after;
        for (std::uint32_t j = 0; j < k; ++j)
            samples.push_back(loopLength == 0 ? v.back() : v[begin + j % loopLength]);
        // The rear guards count as part of the sound; the zero points added next do not.
        placement.end += k;
    }

    samples.insert(samples.end(), kZeroPointsAfterSample, 0);
    return placement;
}
