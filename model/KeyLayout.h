// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundLayout.h"

#include <optional>
#include <string>
#include <vector>

// Where the sounds of a new multisound sit on the keyboard.

// The root key that an audio file's name gives (the name without folder and extension): a note
// name such as "Piano C4", "bass_A#2", "Strings-Eb3" or "Pad c-1" (a letter A-G in either case,
// an optional '#' or 'b', an octave from -1 to 9, C4 = 60), else a MIDI note number 0-127 of at
// most three digits that is the whole name ("060") or stands beside one of the words note, key,
// root, midi, pitch or nn ("Piano note 60", "key_036"); any other number is no key ("Kick_01",
// "Take 2"). Keys and numbers stand apart from letters and digits around them. A note name wins
// over a number; of several, the last one counts ("Piano2 C4 v3" is C4). None when the name holds
// no key, or keys outside 0-127 only.
std::optional<int> rootKeyFromFileName(const std::string& stem);

// The top key of each sound from the root keys, which must rise strictly: each sound reaches up
// to the key below the midpoint to the next root, the highest up to 127. Roots 60 and 64 give
// top keys 61 and 127 (key 62, on the midpoint, goes to the upper sound); 60 and 61 give 60 and 127.
std::vector<int> topKeysForRoots(const std::vector<int>& rootKeys);

// The top keys of sounds whose files may name the keys they are meant for (ordered by rising
// root key, as topKeysForRoots): a sound with a range reaches up to its high key, and a sound
// below one with a range up to the key below that range; the rest as topKeysForRoots, and the
// highest sound up to 127 (the DSS-1 plays every key). Keys between two ranges go to the upper
// sound. None when the ranges overlap or do not rise with the root keys, or cannot all be kept.
std::optional<std::vector<int>> topKeysForRanges(const std::vector<int>& rootKeys,
                                                 const std::vector<std::optional<KeyRange>>& ranges);
