// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleQuantiser.h"

#include <algorithm>
#include <cmath>

TpdfDither::TpdfDither(std::uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ seed) {}

double TpdfDither::uniform()
{
    // splitmix64: fast, small state, and good enough that the dither adds no tone of its own.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53 - 0.5;
}

double TpdfDither::next()
{
    return uniform() + uniform();
}

namespace {

// A stretch of exact zeros at least this long is digital silence, which stays silent.
constexpr std::size_t kSilentRun = 16;

bool onTheGrid(std::span<const float> samples)
{
    for (const float x : samples) {
        const double steps = static_cast<double>(x) * 2048.0;
        if (!(steps == std::floor(steps)) || steps < -2048.0 || steps > 2047.0)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::uint16_t> quantiseTo12Bits(std::span<const float> samples, std::uint32_t seed, std::size_t* clippedWords)
{
    TpdfDither dither(seed);
    const bool dithered = !onTheGrid(samples);
    std::vector<std::uint16_t> words(samples.size());
    std::size_t clipped = 0;
    std::size_t silentUntil = 0; // samples before this lie in digital silence
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double sample = std::isfinite(samples[i]) ? static_cast<double>(samples[i]) : 0.0;
        if (dithered && sample == 0.0 && i >= silentUntil) {
            std::size_t end = i;
            while (end < samples.size() && samples[end] == 0.0f)
                ++end;
            if (end - i >= kSilentRun)
                silentUntil = end;
        }
        const bool silent = i < silentUntil;
        const double value = sample * 2048.0 + (dithered && !silent ? dither.next() : 0.0);
        const double rounded = std::floor(value + 0.5);
        const double exact = std::floor(sample * 2048.0 + 0.5);
        if (exact < -2048.0 || exact > 2047.0)
            ++clipped;
        words[i] = static_cast<std::uint16_t>(std::clamp(rounded, -2048.0, 2047.0) + 2048.0);
    }
    if (clippedWords != nullptr)
        *clippedWords = clipped;
    return words;
}

ByteVector transferForm(std::span<const std::uint16_t> words)
{
    ByteVector bytes(2 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>((words[i] & 0x1F) << 2);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((words[i] >> 5) & 0x7F);
    }
    return bytes;
}
