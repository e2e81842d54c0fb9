// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// MIDI note names with C4 = 60 (C-1 = 0, G9 = 127), as the sounds' names and the keyboard show them.

// "C4", "F#2", "C-1"; sharps only.
std::string keyName(int key);

// A MIDI note number "0" to "127", or a note name: a letter A-G (either case), an optional "#" or
// "b", and an octave from -1 to 9, such as "C4", "F#2", "Bb3" or "C-1". Nothing else, and no
// key outside 0-127 ("G#9", "Cb-1").
std::optional<int> parseKey(const std::string& text);
