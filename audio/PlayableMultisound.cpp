// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayableMultisound.h"

#include "SplitValue.h"

#include <algorithm>

using namespace MultisoundLayout;

// Decodes every sound of a multisound up front, pairing its float samples with its tuning and a
// loop cut to fit, so that a renderer only has to read. Sounds keep the multisound's order, and
// soundForKey() returns an index into that list.
PlayableMultisound::PlayableMultisound(const Multisound& multisound)
    : name(multisound.name()), loopSwitch(multisound.loopSwitch())
{
    const std::vector<SoundTuning> tuning = multisoundTuning(multisound);
    for (int i = 0; i < multisound.soundCount(); ++i) {
        const Sound sound = multisound.extractSound(static_cast<std::uint8_t>(i));
        PlayableSound playable;
        playable.tuning = tuning[static_cast<std::size_t>(i)];
        const std::vector<std::int16_t> words = sound.samples16();
        playable.samples.reserve(words.size());
        for (const std::int16_t w : words)
            playable.samples.push_back(static_cast<float>(w) / 32768.0f);
        // A loop reaching past the samples ends at their end; an empty one is no loop.
        const auto size = static_cast<std::size_t>(words.size());
        // With 1000 words, a loop from 800 of length 400 becomes 800 to 1000, and one from 1200
        // becomes 1000 to 1000, which hasLoop() rejects. The end is cut first because it limits
        // the start; the renderer relies on both lying within the samples.
        const auto loopStart = static_cast<std::size_t>(readSplitValue(sound.record.data() + kLoopStart));
        const auto loopLength = static_cast<std::size_t>(readSplitValue(sound.record.data() + kLoopLength));
        playable.loopEnd = std::min(loopStart + loopLength, size);
        playable.loopStart = std::min(loopStart, playable.loopEnd);
        sounds.push_back(std::move(playable));
    }
}

// Where key ranges overlap, the earlier sound wins.
std::optional<int> PlayableMultisound::soundForKey(int key) const
{
    // Without building a list: the audio thread asks this for every key it starts.
    for (std::size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].tuning.holdsKey(key))
            return static_cast<int>(i);
    return std::nullopt;
}

std::vector<SoundTuning> PlayableMultisound::tunings() const
{
    std::vector<SoundTuning> result;
    result.reserve(sounds.size());
    for (const auto& sound : sounds)
        result.push_back(sound.tuning);
    return result;
}
