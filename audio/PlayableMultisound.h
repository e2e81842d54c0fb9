// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"
#include "SoundTuning.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One sound ready to play: its samples as floats (full scale +-1, the export's 16-bit values /
// 32768), its tuning, and its loop cut to the samples as the SoundFont export cuts it.
struct PlayableSound {
    SoundTuning tuning;
    std::vector<float> samples;
    std::size_t loopStart = 0;
    std::size_t loopEnd = 0; // exclusive; equal to loopStart when the sound has no loop

    bool hasLoop() const { return loopEnd > loopStart; }
};

// A multisound decoded once for playing: what the renderer reads while a key is held.
class PlayableMultisound {
public:
    explicit PlayableMultisound(const Multisound& multisound);

    std::string name;
    bool loopSwitch = false; // the multisound's loop switch: its sounds loop while the key is held
    std::vector<PlayableSound> sounds;

    // The first sound whose key range holds the key, or none.
    std::optional<int> soundForKey(int key) const;
    std::vector<SoundTuning> tunings() const;
};
