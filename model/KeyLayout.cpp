// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyLayout.h"

#include <cctype>

namespace {

bool isAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A note name starting at `at` and ending just before a character that is no letter or digit;
// returns the key and the length read.
std::optional<std::pair<int, std::size_t>> noteNameAt(const std::string& text, std::size_t at)
{
    static const int letterOffsets[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const int letter = std::toupper(static_cast<unsigned char>(text[at]));
    if (letter < 'A' || letter > 'G')
        return std::nullopt;
    int semitone = letterOffsets[letter - 'A'];
    std::size_t i = at + 1;
    if (i < text.size() && (text[i] == '#' || text[i] == 'b')) {
        semitone += text[i] == '#' ? 1 : -1;
        ++i;
    }
    int octave = 0;
    if (i + 1 < text.size() && text[i] == '-' && text[i + 1] == '1') {
        octave = -1;
        i += 2;
    } else if (i < text.size() && isDigit(text[i])) {
        octave = text[i] - '0';
        ++i;
    } else {
        return std::nullopt;
    }
    if (i < text.size() && isAlnum(text[i]))
        return std::nullopt;
    const int key = (octave + 1) * 12 + semitone;
    if (key < 0 || key > 127)
        return std::nullopt;
    return std::make_pair(key, i - at);
}

} // namespace

std::optional<int> rootKeyFromFileName(const std::string& stem)
{
    std::optional<int> lastNote;
    std::optional<int> lastNumber;
    for (std::size_t at = 0; at < stem.size(); ++at) {
        if (at > 0 && isAlnum(stem[at - 1]))
            continue; // only at the start of a word
        if (const auto note = noteNameAt(stem, at)) {
            lastNote = note->first;
            at += note->second - 1;
            continue;
        }
        std::size_t end = at;
        while (end < stem.size() && isDigit(stem[end]))
            ++end;
        const std::size_t digits = end - at;
        if (digits >= 2 && digits <= 3 && (end == stem.size() || !isAlnum(stem[end]))) {
            const int value = std::stoi(stem.substr(at, digits));
            if (value <= 127)
                lastNumber = value;
        }
        if (digits > 0)
            at = end - 1;
    }
    return lastNote ? lastNote : lastNumber;
}

std::vector<int> topKeysForRoots(const std::vector<int>& rootKeys)
{
    std::vector<int> tops;
    tops.reserve(rootKeys.size());
    for (std::size_t i = 0; i < rootKeys.size(); ++i) {
        if (i + 1 == rootKeys.size())
            tops.push_back(127);
        else // the key below the midpoint: (a + b) / 2 rounded up, minus one
            tops.push_back((rootKeys[i] + rootKeys[i + 1] + 1) / 2 - 1);
    }
    return tops;
}
