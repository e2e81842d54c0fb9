// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"

#include <cstdint>
#include <optional>
#include <vector>

// How a DSS-1 sound is placed on the keyboard and played: its key range, root key, fine tune,
// key-follow switch, level and sampling rate, read from its 36-byte record. The SoundFont export
// writes these figures and the renderer plays by them, so a sound sounds the same in both.

// Sampling frequency in Hz of record byte 35: code (byte & 0x3F) 0 = 32000, 1 = 24000, 2 = 16000,
// any other = 48000. Bit 6 (key follow) takes no part.
int sampleRateFromCode(std::uint8_t byte35);

// Record byte 35: when bits 6-7 are clear the sound follows the keyboard's pitch; otherwise it
// keeps its recorded pitch on every key.
bool followsKeyboard(std::uint8_t byte35);

// Fine tune (64 = none) in cents: round((tune - 64) * 50 / 63), halves away from zero; 0 gives
// -51, 127 gives 50.
std::int8_t pitchCorrection(std::uint8_t fineTune);

// Level (64 = full), read as a signed byte, as attenuation in centibels: round((64 - level) * 1440
// / 63), halves away from zero, as a 16-bit field: 64 gives 0, 48 gives 366, 0 gives 1463. A level
// above 64 gives a negative attenuation, which players read as none.
std::uint16_t initialAttenuation(std::uint8_t level);

struct SoundTuning {
    int lowKey = 0;  // one above the previous sound's top key (0 for the first sound)
    int topKey = 0;  // record byte 0
    int rootKey = 60;
    int fineTuneCents = 0;
    bool keyFollow = true;
    std::uint16_t attenuation = 0; // centibels, as the SoundFont export writes it
    int sampleRate = 32000;

    bool holdsKey(int key) const { return key >= lowKey && key <= topKey; }

    // Playback speed relative to the recorded speed for this key: 2^((key - root)/12 + tune/1200),
    // or 2^(tune/1200) on every key when the sound does not follow the keyboard.
    double pitchRatio(int key) const;

    // The level as SoundFont players (FluidSynth, the EMU8000 that the export names as its target)
    // apply the attenuation: 0.04 dB per centibel, negative attenuation read as 0, at most 1440 cB.
    double levelDb() const;
    double gain() const; // 10^(levelDb / 20)
};

// The tuning of sound i; the key range needs the previous sound's top key (-1 for the first).
SoundTuning soundTuning(const ByteVector& record, int previousTopKey);

// The tuning of every sound of the multisound in record order. The ranges are taken as they come,
// as the SoundFont export writes them: a range whose low key lies above its top key holds no key.
std::vector<SoundTuning> multisoundTuning(const Multisound& multisound);

// The first sound whose range holds the key, or none.
std::optional<int> soundForKey(const std::vector<SoundTuning>& tunings, int key);
