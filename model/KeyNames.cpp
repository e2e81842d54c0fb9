// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyNames.h"

#include <array>
#include <cctype>

namespace {

// Turns MIDI key numbers into note names and user text back into key numbers. Both directions
// count the octave as key / 12 - 1, so what keyName gives for a key from 0 to 127 parses back to
// the same key. Text that parseKey refuses gives an empty optional.
const std::array<const char*, 12> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

} // namespace

std::string keyName(int key)
{
    // The remainder of a negative key can be negative and would index outside the table.
    if (key < 0)
        return std::to_string(key);
    return kNoteNames[static_cast<std::size_t>(key % 12)] + std::to_string(key / 12 - 1);
}

std::optional<int> parseKey(const std::string& text)
{
    // The longest valid text is like "C#-1"; the limit also keeps the number below from
    // overflowing.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };

    if (digit(text[0])) {
        int value = 0;
        for (const char c : text) {
            if (!digit(c))
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        // "0" passes, but "060" does not.
        if (value > 127 || (text.size() > 1 && text[0] == '0'))
            return std::nullopt;
        return value;
    }

    static const int letterOffsets[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const int letter = std::toupper(static_cast<unsigned char>(text[0]));
    if (letter < 'A' || letter > 'G')
        return std::nullopt;
    int semitone = letterOffsets[letter - 'A'];
    std::size_t at = 1;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        semitone += text[at] == '#' ? 1 : -1;
        ++at;
    }
    int octave = 0;
    if (text.compare(at, std::string::npos, "-1") == 0)
        octave = -1;
    else if (at + 1 == text.size() && digit(text[at]))
        octave = text[at] - '0';
    else
        return std::nullopt;
    // Bb3 gives (3 + 1) * 12 + 10 = 58.
    const int key = (octave + 1) * 12 + semitone;
    if (key < 0 || key > 127)
        return std::nullopt;
    return key;
}
