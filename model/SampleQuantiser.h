// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"

#include <cstdint>
#include <span>
#include <vector>

// Audio samples to the DSS-1's 12-bit words.

// Triangular (TPDF) dither of one step peak: the sum of two independent uniform values, each of
// half a step either way, so each value lies strictly between -1 and 1 step. Seeded, so that the
// same audio always gives the same words (and importing a file again makes the same multisound).
class TpdfDither {
public:
    explicit TpdfDither(std::uint32_t seed);
    double next(); // in steps of the 12-bit word

private:
    double uniform(); // in [-0.5, 0.5)
    std::uint64_t state;
};

// Float samples (full scale -1 to 1) as 12-bit offset-binary words (2048 = zero): each sample is
// scaled to 2048 steps, dithered, rounded and clipped to 0-4095. Samples that all are 12-bit
// values already (a sound exported and imported again at its own rate) are taken as they are, and
// digital silence (16 or more exact zeros in a row) stays 2048: dither would only add noise.
// clippedWords (may be null) hears how many samples lay beyond the words' range before dither.
std::vector<std::uint16_t> quantiseTo12Bits(std::span<const float> samples, std::uint32_t seed,
                                            std::size_t* clippedWords = nullptr);

// Words in the instrument's transfer form, two 7-bit bytes each: bits 0-4 of the word in bits 2-6
// of the first byte (its low two bits zero), bits 5-11 in the second.
ByteVector transferForm(std::span<const std::uint16_t> words);
