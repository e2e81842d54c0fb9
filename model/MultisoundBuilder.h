// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"
#include "SoundLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A new multisound's parameter block and sample data, written as the instrument writes its own.

// One sound of a new multisound: its 12-bit offset-binary words at the multisound's rate.
struct NewSound {
    std::string source;               // the file it came from, for messages
    std::vector<std::uint16_t> words; // 0-4095, 2048 = zero
    int rootKey = 60;
    std::uint8_t fineTune = 64;       // 64 = no detune
    std::optional<WordLoop> loop;     // inside the sound
    std::optional<KeyRange> keys;     // the keys its file names, kept when no two sounds' overlap
};

// Fine tune for a detune in cents: 64 + round(cents * 63 / 50), kept within 0-127, the inverse of
// the cents the players read from it (round((tune - 64) * 50 / 63)).
std::uint8_t fineTuneForCents(double cents);

// The root key that a sound detuned by `detuneCents` from `rootKey` plays in tune at: the same
// key while the fine tune reaches the detune (fineTuneReaches: about -51 to +50 cents), else the
// nearest key, the rest (-50 to +50 cents) as detune. A sound recorded 99 cents above its root
// (detune -99) gets the key above and +1 cent, since the fine tune reaches only half a semitone. The key
// stays within 0-127; what lies beyond is left in the detune.
struct RootAndDetune {
    int rootKey = 60;
    double detuneCents = 0;
};
RootAndDetune nearestRootKey(int rootKey, double detuneCents);

// The multisound `name` (8 characters) of the sounds, which must come ordered by strictly rising
// root keys, at `sampleRate` (one of the DSS-1's rates), numbered `number` (its position in the
// System's list). Top keys follow the key ranges the sounds name, else the roots (see topKeysForRanges). The loop switch is on when a
// sound loops; a sound without a loop then holds its last word, so that it never plays its
// beginning again. Each record: top and root key, byte 2 zero, fine tune, level 64, the word
// length, the start counted from the multisound's first word (offset 11), the word length again
// (offset 17), loop start (from the multisound's first word) and loop length, the rate code; the
// block's byte 16 is zero. Throws std::runtime_error for what the block cannot hold: no sound or
// more than 16, roots that do not rise, an empty sound, a loop outside its sound, more words than
// the DSS-1's sample memory.
Multisound buildMultisound(const std::string& name, const std::vector<NewSound>& sounds, int sampleRate,
                           std::uint8_t number);
