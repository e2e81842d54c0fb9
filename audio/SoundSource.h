// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundLayout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Where the samples of one new sound come from: an audio file, or a zone of an instrument file
// (a SoundFont preset, an SFZ region) whose samples are already in memory. The import places
// and converts every kind alike.
class SoundSource {
public:
    virtual ~SoundSource() = default;

    // What messages call the source: a file name, or "FILE: zone NAME".
    virtual const std::string& path() const = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual std::size_t frames() const = 0;

    // From the source's instrument data, when it has some: the root key, the detune in cents that
    // plays it in tune, and its first loop (frames, end exclusive; forward, ping-pong or backward).
    virtual std::optional<int> rootKey() const = 0;
    virtual double detuneCents() const = 0;
    virtual std::optional<SourceLoop> loop() const = 0;
    // The keys the instrument data means the sound for, when it names fewer than all 128.
    virtual std::optional<KeyRange> keyRange() const { return std::nullopt; }

    // What the source could not take as its data says (a header that claims more samples than
    // follow, a loop past the last frame), each for a warning line, without the source's name.
    virtual std::vector<std::string> readingNotes() const { return {}; }

    // The first `count` frames (at most frames()), channels mixed to one with equal weight, full
    // scale -1 to 1. Throws std::runtime_error naming the source when its samples cannot be read.
    virtual std::vector<float> monoSamples(std::size_t count) = 0;
};
