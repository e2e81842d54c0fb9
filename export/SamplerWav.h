// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

// What a sampler reads from a WAV file's "smpl" chunk besides the samples: the unity note and the
// pitch above it (in cents, 0 to below 100, as the chunk holds an unsigned fraction of a
// semitone), and one forward loop.
struct SamplerData {
    int unityNote = 60;
    double centsAboveUnity = 0;
    std::optional<std::uint32_t> loopStart;
    std::uint32_t loopLastFrame = 0; // inclusive, as the chunk stores it
};

// The unity note and the fraction above it of a sound that plays `detuneCents` higher than
// recorded at its root key (so is recorded that much below it): root 60 with -20 cents is 60 and
// 20 cents above; +20 cents is 59 and 80 cents above.
SamplerData samplerPitch(int rootKey, double detuneCents);

// A mono 16-bit linear-PCM WAV file: the "fmt " and "data" chunks as every WAV Tabrel writes, then
// a "smpl" chunk (manufacturer and product 0, the sample period in nanoseconds, the unity note and
// pitch fraction, no SMPTE offset, the loop when there is one: cue 0, forward, played endlessly).
void writeSamplerWav(std::ostream& out, const std::vector<std::int16_t>& samples, std::uint32_t rate,
                     const SamplerData& sampler);
