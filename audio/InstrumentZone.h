// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundSource.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One zone of an instrument file (a SoundFont instrument zone, an SFZ region) as the import of a
// multisound takes it: where it plays on the keyboard and its mono samples, already in memory.
struct InstrumentZone {
    std::string name;         // for messages: "FILE: zone NAME"
    int lowKey = 0;
    int highKey = 127;
    int highVelocity = 127;   // of its velocity range: of zones on the same keys, the loudest layer is kept
    int rootKey = 60;         // the key at which it plays as recorded
    double detuneCents = 0;   // how much higher than recorded it plays at its root key
    double attenuationCb = 0; // centibels below full level
    bool followsKeyboard = true; // false: the same pitch on every key
    int sampleRate = 0;
    std::vector<float> samples; // mono, full scale -1 to 1
    std::optional<SourceLoop> loop; // forward loop, end exclusive; none: plays once
};

// An instrument of a file: its name (a SoundFont preset's, an SFZ file's stem), its zones, and
// what could not be carried over although the import goes ahead, for "warning: " lines.
struct Instrument {
    std::string name;
    std::vector<InstrumentZone> zones;
    std::vector<std::string> notes;
};

// A zone as a source of one sound: its samples come from memory. Its keys are not handed to the
// audio import: InstrumentImport gives the sounds the top keys of the zones it keeps.
class ZoneSource : public SoundSource {
public:
    explicit ZoneSource(InstrumentZone zone) : z(std::move(zone)) {}

    const std::string& path() const override { return z.name; }
    int sampleRate() const override { return z.sampleRate; }
    int channels() const override { return 1; }
    std::size_t frames() const override { return z.samples.size(); }
    std::optional<int> rootKey() const override { return z.rootKey; }
    double detuneCents() const override { return z.detuneCents; }
    std::optional<SourceLoop> loop() const override { return z.loop; }
    std::vector<float> monoSamples(std::size_t count) override
    {
        return {z.samples.begin(), z.samples.begin() + static_cast<std::ptrdiff_t>(std::min(count, z.samples.size()))};
    }

private:
    InstrumentZone z;
};
