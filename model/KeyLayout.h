// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// Where the sounds of a new multisound sit on the keyboard.

// The root key that an audio file's name gives (the name without folder and extension): a note
// name such as "Piano C4", "bass_A#2", "Strings-Eb3" or "Pad c-1" (a letter A-G in either case,
// an optional '#' or 'b', an octave from -1 to 9, C4 = 60), else a MIDI note number of two or
// three digits such as "060" or "Kick 36". Key and number stand apart from letters and digits
// around them. A note name wins over a number; of several, the last one counts ("Piano2 C4 v3"
// is C4). None when the name holds no key, or keys outside 0-127 only.
std::optional<int> rootKeyFromFileName(const std::string& stem);

// The top key of each sound from the root keys, which must rise strictly: each sound reaches up
// to the key below the midpoint to the next root, the highest up to 127. Roots 60 and 64 give
// top keys 61 and 127 (key 62, on the midpoint, goes to the upper sound); 60 and 61 give 60 and 127.
std::vector<int> topKeysForRoots(const std::vector<int>& rootKeys);
