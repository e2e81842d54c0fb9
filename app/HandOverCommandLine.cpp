// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandOverCommandLine.h"

// Splits a Windows command line into words and joins words into such a line, the second function
// writing just the escapes that the first one undoes. Splitting is one pass with two flags:
// whether a word has begun and whether the position is inside quotes.
std::vector<std::string> windowsCommandLineWords(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < commandLine.size();) {
        const char c = commandLine[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        // Kept apart from the word's text so that "" still yields an empty word.
        inWord = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            // Three backslashes and a quote give one backslash and a literal quote; two give one
            // backslash and leave the quote for the next round, where it opens or closes a quoted
            // part.
            if (i < commandLine.size() && commandLine[i] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word.push_back('"');
                    ++i;
                }
            } else {
                word.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            // "" inside a quoted part is a literal quote, as Windows reads it.
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                word.push_back('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        word.push_back(c);
        ++i;
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

// Each word is quoted, even an empty one, which would otherwise vanish. Backslashes are counted
// until the next character shows whether they need doubling: one before a quote becomes three, one
// before a letter stays one.
std::string windowsCommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& word : words) {
        if (!line.empty())
            line.push_back(' ');
        line.push_back('"');
        std::size_t backslashes = 0;
        for (const char c : word) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote escaped.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line.push_back(c);
        }
        // Before the closing quote, too.
        line.append(2 * backslashes, '\\');
        line.push_back('"');
    }
    return line;
}
