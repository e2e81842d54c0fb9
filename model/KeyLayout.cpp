// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyLayout.h"

#include <algorithm>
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
    for (std::size_t at = 0; at < stem.size(); ++at) {
        if (at > 0 && isAlnum(stem[at - 1]))
            continue; // only at the start of a word
        if (const auto note = noteNameAt(stem, at)) {
            lastNote = note->first;
            at += note->second - 1;
        }
    }
    if (lastNote)
        return lastNote;

    // A number says nothing of a key by itself ("Kick_01", "Take 2", "Piano 2019"): it counts when
    // it is the whole name, or stands beside a word that names it a key.
    std::vector<std::string> words;
    for (std::size_t at = 0; at < stem.size();) {
        if (!isAlnum(stem[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < stem.size() && isAlnum(stem[end]))
            ++end;
        std::string word = stem.substr(at, end - at);
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(word);
        at = end;
    }
    const auto keyWord = [](const std::string& word) {
        return word == "note" || word == "key" || word == "root" || word == "midi" || word == "pitch" || word == "nn";
    };
    std::optional<int> lastNumber;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() > 3 || !std::all_of(w.begin(), w.end(), isDigit))
            continue;
        const int value = std::stoi(w);
        const bool beside = (i > 0 && keyWord(words[i - 1])) || (i + 1 < words.size() && keyWord(words[i + 1]));
        if (value <= 127 && (words.size() == 1 || beside))
            lastNumber = value;
    }
    return lastNumber;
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

std::optional<std::vector<int>> topKeysForRanges(const std::vector<int>& rootKeys,
                                                 const std::vector<std::optional<KeyRange>>& ranges)
{
    std::vector<int> tops = topKeysForRoots(rootKeys);
    const std::size_t n = rootKeys.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (i < ranges.size() && ranges[i])
            tops[i] = ranges[i]->high;
        else if (i + 1 < ranges.size() && ranges[i + 1])
            tops[i] = ranges[i + 1]->low - 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && tops[i] <= tops[i - 1])
            return std::nullopt;
        if (i < ranges.size() && ranges[i]) {
            const KeyRange& r = *ranges[i];
            if (r.low > r.high || (i > 0 && tops[i - 1] >= r.low) || (i + 1 < n && tops[i] != r.high))
                return std::nullopt;
        }
    }
    return tops;
}
