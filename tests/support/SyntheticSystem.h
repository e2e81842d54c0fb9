// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Synthetic DSS-1 data built by the tests themselves: multisounds of chosen shape with audible,
// sound-by-sound different sample words, and the images that carry them.
#include "Multisound.h"
#include "SplitValue.h"
#include "System.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// One sound of a synthetic multisound. Loop start is given relative to the sound; the fixture
// stores it relative to the multisound, as the DSS-1 does.
struct SoundShape {
    int words = 100;
    int topKey = 60;
    int rootKey = 60;
    int loopStart = 0;
    int loopLength = 100;
    std::uint8_t frequency = 0; // record byte 35
    std::uint8_t fineTune = 64;
    std::uint8_t level = 64;
};

// The 12-bit offset-binary value of word w of sound s: a sine of some 20 words per period, loud
// enough for any player to render audibly, differing from sound to sound.
inline int fixtureWord(std::size_t s, std::size_t w)
{
    return 2048 + static_cast<int>(std::lround(1500.0 * std::sin(static_cast<double>(w) * (0.3 + 0.01 * static_cast<double>(s)))));
}

inline Multisound makeMultisound(const std::string& name, const std::vector<SoundShape>& sounds, bool loopSwitch = true)
{
    Multisound m;
    m.params.assign(17 + 36 * sounds.size(), 0);
    for (std::size_t i = 0; i < 8; ++i)
        m.params[1 + i] = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
    int total = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const SoundShape& shape = sounds[i];
        std::uint8_t* record = m.params.data() + 17 + 36 * i;
        record[0] = static_cast<std::uint8_t>(shape.topKey);
        record[1] = static_cast<std::uint8_t>(shape.rootKey);
        record[3] = shape.fineTune;
        record[4] = shape.level;
        writeSplitValue(record + 5, shape.words);
        writeSplitValue(record + 11, total);
        writeSplitValue(record + 23, total + shape.loopStart);
        writeSplitValue(record + 29, shape.loopLength);
        record[35] = shape.frequency;
        total += shape.words;
    }
    writeSplitValue(m.params.data() + 9, total);
    m.params[15] = static_cast<std::uint8_t>(sounds.size() | (loopSwitch ? 0x40 : 0));
    for (std::size_t s = 0; s < sounds.size(); ++s) {
        for (int w = 0; w < sounds[s].words; ++w) {
            const int u = fixtureWord(s, static_cast<std::size_t>(w));
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u & 0x1F) << 2));
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u >> 5) & 0x7F));
        }
    }
    return m;
}

inline SystemImage makeImage(const std::string& name, const std::vector<Multisound>& multisounds)
{
    SystemImage image;
    image.name = name;
    for (const auto& m : multisounds) {
        image.multisoundList.push_back({m.name(), m.lengthInWords()});
        image.multisounds.push_back(std::make_unique<Multisound>(m));
    }
    return image;
}

// A multisound of sounds with these word lengths, each looped over its whole length, with the
// given root key, top keys rising from 60.
inline Multisound makeLoopedMultisound(const std::string& name, const std::vector<int>& soundWords, int rootKey = 60)
{
    std::vector<SoundShape> shapes;
    for (std::size_t i = 0; i < soundWords.size(); ++i)
        shapes.push_back({soundWords[i], static_cast<int>(60 + i), rootKey, 0, soundWords[i]});
    return makeMultisound(name, shapes, false);
}
