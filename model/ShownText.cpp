// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownText.h"

#include <cstdint>
#include <cstdio>

namespace {

void appendEscape(std::string& out, std::uint32_t codePoint)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(codePoint));
    out += escape;
}

// The length of the valid UTF-8 sequence at text[at] (a character of two to four bytes), or 0.
std::size_t utf8SequenceAt(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                              : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0; // overlong, surrogate or beyond U+10FFFF
    return length;
}

std::uint32_t codePointOf(const std::string& text, std::size_t at, std::size_t length)
{
    static constexpr unsigned char leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    std::uint32_t codePoint = static_cast<unsigned char>(text[at]) & leadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        codePoint = codePoint << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return codePoint;
}

// Characters beyond ASCII that are obeyed rather than shown: the C1 controls (U+0085 is a line
// end to some), the line and paragraph separators, and the bidirectional marks, embeddings,
// overrides and isolates.
bool obeyed(std::uint32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

std::string escaped(const std::string& text, bool keepLineEnds)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && !(keepLineEnds && byte == '\n')) || byte == 0x7F)
                appendEscape(out, byte);
            else
                out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0) {
            appendEscape(out, byte);
            ++i;
            continue;
        }
        if (const std::uint32_t c = codePointOf(text, i, length); obeyed(c))
            appendEscape(out, c);
        else
            out.append(text, i, length);
        i += length;
    }
    return out;
}

} // namespace

std::string shownName(const std::string& text)
{
    return escaped(text, false);
}

std::string shownText(const std::string& text)
{
    return escaped(text, true);
}
