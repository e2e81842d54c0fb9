// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// How a sound of an audio file is laid out at one of the DSS-1's sampling rates: its length in
// words and its loop, worked out before any sample is resampled, so that the memory a multisound
// needs at each rate is known first.

// The DSS-1's sampling rates, highest first.
constexpr std::array<int, 4> kDss1SampleRates = {48000, 32000, 24000, 16000};

// The sound record's code for a rate (byte 35, bits 0-5): 32000 = 0, 24000 = 1, 16000 = 2,
// 48000 = 3; none for any other rate.
std::optional<std::uint8_t> sampleRateCode(int hz);

// A forward loop in an audio file, in frames: [start, end).
struct SourceLoop {
    std::size_t start = 0;
    std::size_t end = 0;
};

// A loop in words, its start counted from the sound's first word.
struct WordLoop {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const WordLoop&) const = default;
};

struct SoundLayout {
    double ratio = 1.0;     // output frames per input frame that the resampler is to use
    std::size_t words = 0;  // the sound's length at the new rate
    std::optional<WordLoop> loop;
    double detuneCents = 0; // pitch correction for a ratio that differs from newRate / fileRate
};

// Without a loop the sound keeps its whole length, rounded to whole words. A looping sound ends
// with its loop (nothing after the loop end is played while it loops) and the loop becomes a whole
// number of words: the sound is resampled at the ratio that makes the loop exactly that long, so
// that it repeats without a seam, and the slight change of pitch this makes is given back as
// detune. When that would exceed half a semitone (a loop of very few words), the ratio stays exact
// and the loop is only rounded.
SoundLayout soundLayoutAtRate(std::size_t frames, int fileRate, std::optional<SourceLoop> loop, int newRate);
