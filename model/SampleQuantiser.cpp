// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleQuantiser.h"

#include <algorithm>
#include <cmath>

// Turns float audio into 12-bit words with seeded dither, and such words into byte pairs for the
// instrument. One generator serves a whole quantising call and steps twice per sample, so a word
// depends on its position as well as on the seed. Packing into bytes is a separate step that works
// on finished words.
TpdfDither::TpdfDither(std::uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ seed) {}

double TpdfDither::uniform()
{
    // splitmix64: fast, small state, and good enough that the dither adds no tone of its own.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly, so the result cannot round up to 0.5.
    return static_cast<double>(z >> 11) * 0x1.0p-53 - 0.5;
}

double TpdfDither::next()
{
    return uniform() + uniform();
}

namespace {

// Samples that are all 12-bit values already (a sound exported by Tabrel and imported again at its
// own rate) are taken as they are: dither would only change a quarter of their words.
bool onTwelveBitGrid(std::span<const float> samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) {
        const double steps = static_cast<double>(s) * 2048.0;
        return std::isfinite(steps) && steps == std::floor(steps) && steps >= -2048.0 && steps <= 2047.0;
    });
}

} // namespace

std::vector<std::uint16_t> quantiseTo12Bits(std::span<const float> samples, std::uint32_t seed)
{
    if (onTwelveBitGrid(samples)) {
        std::vector<std::uint16_t> words(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            words[i] = static_cast<std::uint16_t>(static_cast<double>(samples[i]) * 2048.0 + 2048.0);
        return words;
    }
    TpdfDither dither(seed);
    std::vector<std::uint16_t> words(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double sample = std::isfinite(samples[i]) ? static_cast<double>(samples[i]) : 0.0;
        const double value = sample * 2048.0 + dither.next();
        const double rounded = std::floor(value + 0.5);
        words[i] = static_cast<std::uint16_t>(std::clamp(rounded, -2048.0, 2047.0) + 2048.0);
    }
    return words;
}

ByteVector transferForm(std::span<const std::uint16_t> words)
{
    ByteVector bytes(2 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The zero level, 2048, becomes the bytes 0 and 64.
        bytes[2 * i] = static_cast<std::uint8_t>((words[i] & 0x1F) << 2);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((words[i] >> 5) & 0x7F);
    }
    return bytes;
}
