// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundLayout.h"

#include <algorithm>
#include <cmath>

// Works out, from frame counts and rates alone, how many words a sound and its loop take at a new
// rate. A sound without a usable loop is only scaled. A looped one ends at its loop end, and when
// the rate changes its loop is repeated until the pitch error of rounding to whole words, added to
// the sound's own detune, is within the fine tune's reach or the search limits are met.
std::optional<std::uint8_t> sampleRateCode(int hz)
{
    switch (hz) {
    case 32000:
        return 0;
    case 24000:
        return 1;
    case 16000:
        return 2;
    case 48000:
        return 3;
    default:
        return std::nullopt;
    }
}

namespace {

std::size_t roundedWords(double value)
{
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(value)));
}

// The longest stretch that the loop is repeated to: enough for a loop of one frame to round
// within the fine tune at any of the DSS-1's rates, and little memory.
constexpr std::size_t kMaxRepeats = 256;
constexpr std::size_t kMaxRepeatedFrames = 65536;

} // namespace

bool fineTuneReaches(double cents)
{
    // 50 cents gives 63 steps and fits; 51 gives 64.26, rounded to 64, and does not, while -51
    // rounds to -64 and does.
    const double steps = std::round(cents * 63.0 / 50.0);
    return steps >= -64.0 && steps <= 63.0;
}

SoundLayout soundLayoutAtRate(std::size_t frames, int fileRate, std::optional<SourceLoop> loop, int newRate,
                              double soundDetuneCents)
{
    SoundLayout layout;
    const double ratio = static_cast<double>(newRate) / static_cast<double>(fileRate);
    layout.ratio = ratio;
    if (!loop || loop->end <= loop->start || loop->end > frames) {
        layout.words = newRate == fileRate ? std::max<std::size_t>(1, frames) : roundedWords(static_cast<double>(frames) * ratio);
        return layout;
    }
    const std::size_t loopFrames = loop->end - loop->start;
    if (newRate == fileRate) {
        layout.words = loop->end;
        layout.loop = WordLoop{loop->start, loopFrames};
        return layout;
    }
    std::size_t bestRepeats = 1;
    double bestMiss = 0;
    // One repeat is tried whatever the loop's length, so a loop above the frame limit still gets a
    // layout.
    for (std::size_t repeats = 1; repeats <= kMaxRepeats && (repeats == 1 || repeats * loopFrames <= kMaxRepeatedFrames);
         ++repeats) {
        const double exact = static_cast<double>(repeats * loopFrames) * ratio;
        // 21 frames from 44100 to 16000 Hz are 7.62 words: 8 is 84 cents off, but two repeats,
        // 15.24 rounded to 15, are about -27 and end the search if the sound has no detune.
        const double cents = 1200.0 * std::log2(static_cast<double>(roundedWords(exact)) / exact);
        const double total = soundDetuneCents + cents;
        if (fineTuneReaches(total)) {
            bestRepeats = repeats;
            break;
        }
        const double miss = std::abs(total) - 50.0;
        if (repeats == 1 || miss < bestMiss) {
            bestRepeats = repeats;
            bestMiss = miss;
        }
    }
    const std::size_t loopWords = roundedWords(static_cast<double>(bestRepeats * loopFrames) * ratio);
    // Taken back from the whole word count, so the loop start below must be scaled by it too.
    layout.ratio = static_cast<double>(loopWords) / static_cast<double>(bestRepeats * loopFrames);
    layout.detuneCents = 1200.0 * std::log2(layout.ratio / ratio);
    layout.loopRepeats = bestRepeats;
    const std::size_t loopStart = static_cast<std::size_t>(std::llround(static_cast<double>(loop->start) * layout.ratio));
    layout.words = loopStart + loopWords;
    layout.loop = WordLoop{loopStart, loopWords};
    return layout;
}
