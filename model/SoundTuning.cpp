// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundTuning.h"

#include <algorithm>
#include <cmath>

using namespace MultisoundLayout;

// Decodes sound records into playing figures, and those figures into pitch and gain.
// multisoundTuning() walks the records in order and hands each top key to the next sound, so
// record order decides the key ranges. soundForKey() searches the resulting list, while pitch and
// gain are worked out from a single entry.
int sampleRateFromCode(std::uint8_t byte35)
{
    switch (byte35 & 0x3F) {
    case 0:
        return 32000;
    case 1:
        return 24000;
    case 2:
        return 16000;
    default:
        return 48000;
    }
}

bool followsKeyboard(std::uint8_t byte35)
{
    return (byte35 & 0xC0) == 0;
}

std::int8_t pitchCorrection(std::uint8_t fineTune)
{
    // float and std::round (halves away from zero), as the figures were first defined.
    return static_cast<std::int8_t>(static_cast<int>(std::round((static_cast<float>(fineTune) - 64.0f) * 50.0f / 63.0f)));
}

std::uint16_t initialAttenuation(std::uint8_t level)
{
    // Bytes from 128 up read as negative: 255 is -1, which gives 65 * 1440 / 63, or 1486
    // centibels.
    const int signedLevel = static_cast<std::int8_t>(level);
    return static_cast<std::uint16_t>(
        static_cast<int>(std::round(static_cast<float>(64 - signedLevel) * 1440.0f / 63.0f)));
}

double SoundTuning::pitchRatio(int key) const
{
    // Key 72 over root 60 is 12 semitones, a ratio of 2 before fine tune.
    const double semitones = keyFollow ? key - rootKey : 0;
    return std::pow(2.0, semitones / 12.0 + fineTuneCents / 1200.0);
}

double SoundTuning::levelDb() const
{
    // The field is 16 bits; a level above 64 wraps to a "negative" attenuation.
    const int centibels = std::clamp<int>(static_cast<std::int16_t>(attenuation), 0, 1440);
    // Level 48 has 366 centibels, so -14.64 dB; the ceiling of 1440 gives -57.6 dB.
    return -0.04 * centibels;
}

double SoundTuning::gain() const
{
    return std::pow(10.0, levelDb() / 20.0);
}

SoundTuning soundTuning(const ByteVector& record, int previousTopKey)
{
    // A record that is too short returns these defaults, whose range holds key 0 only.
    SoundTuning t;
    if (record.size() < kRecordSize)
        return t;
    // The first sound's -1 gives 0, and a top key of 255 wraps the next low key to 0.
    t.lowKey = (previousTopKey + 1) % 256;
    t.topKey = record[kTopKey];
    t.rootKey = record[kRootKey];
    t.fineTuneCents = pitchCorrection(record[kFineTune]);
    t.keyFollow = followsKeyboard(record[kFrequency]);
    t.attenuation = initialAttenuation(record[kLevel]);
    t.sampleRate = sampleRateFromCode(record[kFrequency]);
    return t;
}

std::vector<SoundTuning> multisoundTuning(const Multisound& multisound)
{
    std::vector<SoundTuning> tunings;
    int previousTop = -1;
    for (int i = 0; i < multisound.soundCount(); ++i) {
        const std::size_t offset = kHeaderSize + kRecordSize * static_cast<std::size_t>(i);
        // Zero-filled at full size, so a record cut short by the end of params reads its missing
        // bytes as 0 instead of falling back to the defaults.
        ByteVector record(kRecordSize, 0);
        if (offset < multisound.params.size())
            std::copy_n(multisound.params.begin() + static_cast<std::ptrdiff_t>(offset),
                        std::min(kRecordSize, multisound.params.size() - offset), record.begin());
        tunings.push_back(soundTuning(record, previousTop));
        previousTop = tunings.back().topKey;
    }
    return tunings;
}

std::optional<int> soundForKey(const std::vector<SoundTuning>& tunings, int key)
{
    // Ranges overlap when top keys do not ascend: tops 60, 40 and 70 give 0-60, none and 41-70,
    // and key 50 goes to the first sound.
    for (std::size_t i = 0; i < tunings.size(); ++i)
        if (tunings[i].holdsKey(key))
            return static_cast<int>(i);
    return std::nullopt;
}
