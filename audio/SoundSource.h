// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundLayout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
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
    // plays it in tune, and its first forward loop (frames, end exclusive).
    virtual std::optional<int> rootKey() const = 0;
    virtual double detuneCents() const = 0;
    virtual std::optional<SourceLoop> loop() const = 0;
    // The keys it plays on (lowest, highest), when its instrument data says.
    virtual std::optional<std::pair<int,int>> keyRange() const { return std::nullopt; }

    // The first `count` frames (at most frames()), channels mixed to one with equal weight, full
    // scale -1 to 1. Throws std::runtime_error naming the source when its samples cannot be read.
    virtual std::vector<float> monoSamples(std::size_t count) = 0;
};
