// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundLayout.h"

#include <algorithm>
#include <cmath>

// Maps rates to record codes and works out a sound's length, loop and resampling ratio by
// arithmetic alone. A missing, empty or out-of-range loop takes the unlooped path, and an
// unchanged rate keeps the loop's frames as they are. Otherwise the loop length is rounded first,
// and the ratio, start and total length follow from it.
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
    // At least one word, so a very short sound or loop does not vanish.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(value)));
}

} // namespace

SoundLayout soundLayoutAtRate(std::size_t frames, int fileRate, std::optional<SourceLoop> loop, int newRate)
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
    const std::size_t loopWords = roundedWords(static_cast<double>(loopFrames) * ratio);
    const double loopRatio = static_cast<double>(loopWords) / static_cast<double>(loopFrames);
    // A 100-frame loop taken from 44100 to 32000 Hz needs 72.56 words and gets 73, which makes
    // about 10.4 cents.
    const double cents = 1200.0 * std::log2(loopRatio / ratio);
    if (std::abs(cents) <= 50.0) {
        layout.ratio = loopRatio;
        layout.detuneCents = cents;
    }
    // Uses the ratio settled above, so that the start is on the same scale as the resampled sound.
    const std::size_t loopStart = static_cast<std::size_t>(std::llround(static_cast<double>(loop->start) * layout.ratio));
    layout.words = loopStart + loopWords;
    layout.loop = WordLoop{loopStart, loopWords};
    return layout;
}
