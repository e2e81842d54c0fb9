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

// How a loop of an audio file or instrument plays: onward from its start again at its end, back
// and forth between its ends, or backward from its end to its start again and again. The DSS-1
// plays forward loops only; the import writes the others out as forward loops.
enum class LoopKind { Forward, PingPong, Backward };

// A loop in an audio file, in frames: [start, end).
struct SourceLoop {
    std::size_t start = 0;
    std::size_t end = 0;
    LoopKind kind = LoopKind::Forward;
};

// The keys a sound is meant for, as an instrument file states them (both ends played).
struct KeyRange {
    int low = 0;
    int high = 127;
    bool operator==(const KeyRange&) const = default;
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
    std::size_t loopRepeats = 1; // how many times the file's loop is laid end to end in the word loop
    double detuneCents = 0; // pitch correction for a ratio that differs from newRate / fileRate
};

// Whether the record's fine tune (64 + round(cents * 63 / 50), 0-127) reaches a detune in cents:
// from about -51 to +50.
bool fineTuneReaches(double cents);

// Without a loop the sound keeps its whole length, rounded to whole words. A looping sound ends
// with its loop (nothing after the loop end is played while it loops) and the loop becomes a whole
// number of words: the sound is resampled at the ratio that makes the loop exactly that long, so
// that it repeats without a seam, and the slight change of pitch this makes is given back as
// detune. A loop of a few cycles rounds badly (21 frames at 44.1 kHz are 7.6 words at 16 kHz):
// the file's loop is then laid end to end as often as it takes (up to 256 times and 65536 frames)
// for `soundDetuneCents`, the sound's own detune, and the rounding's together to lie within the
// fine tune's reach. When no number of repeats does, the one that comes nearest is taken.
SoundLayout soundLayoutAtRate(std::size_t frames, int fileRate, std::optional<SourceLoop> loop, int newRate,
                              double soundDetuneCents = 0);
