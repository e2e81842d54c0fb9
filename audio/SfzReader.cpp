// SPDX-License-Identifier: GPL-3.0-or-later
#include "SfzReader.h"

#include "KeyNames.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// An opcode missing from this set goes to `unknown` instead of a region's map, so one that a
// caller wants to look up in `opcodes` has to be listed here. Spellings such as loop_mode and
// loopmode stay separate keys; neither is rewritten to the other.
const std::set<std::string> kKnownOpcodes = {
    "sample", "lokey", "hikey", "key", "pitch_keycenter", "tune", "transpose", "volume", "loop_mode", "loop_start",
    "loop_end", "loopmode", "loopstart", "loopend", "lovel", "hivel", "pitch_keytrack", "default_path"};

std::string withoutComments(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            if (i < text.size())
                out.push_back('\n');
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            // `end + 1` is the closing slash, which the loop's own ++i then passes. An unclosed
            // block comment swallows the rest of the text.
            i = end == std::string::npos ? text.size() : end + 1;
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(char c)
{
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 is where
    // char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

std::string trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Where the value starting at `at` ends: at a line end, a header, or the whitespace before the
// next name=.
std::size_t valueEnd(const std::string& text, std::size_t at)
{
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r' || text[i] == '<')
            return i;
        // A blank ends the value only when a name and '=' follow it. In "sample=Grand C4.wav
        // lokey=60" the first blank is followed by "C4" and a '.', so it belongs to the value; the
        // second is followed by "lokey=", so the value is "Grand C4.wav".
        if (isSpace(text[i])) {
            std::size_t j = i;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            std::size_t k = j;
            while (k < text.size() && isNameChar(text[k]))
                ++k;
            if (k > j && k < text.size() && text[k] == '=')
                return i;
        }
    }
    return text.size();
}

} // namespace

std::optional<int> sfzKey(const std::string& value)
{
    std::string lower;
    for (const char c : value)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return parseKey(lower);
}

SfzFile parseSfz(const std::string& source)
{
    const std::string text = withoutComments(source);
    SfzFile file;
    enum class Level { none, control, global, master, group, region, other };
    Level level = Level::none;
    std::map<std::string, std::string> global, master, group, region;
    bool inRegion = false;
    const auto noteUnknown = [&](const std::string& name) {
        if (std::find(file.unknown.begin(), file.unknown.end(), name) == file.unknown.end())
            file.unknown.push_back(name);
    };
    // Copies the levels from the widest to the narrowest, so that the later write wins: with
    // volume=-6 in the group and volume=0 in the region, the region keeps 0. Does nothing when no
    // region is open.
    const auto closeRegion = [&]() {
        if (!inRegion)
            return;
        SfzRegion r;
        r.opcodes = global;
        for (const auto& [k, v] : master)
            r.opcodes[k] = v;
        for (const auto& [k, v] : group)
            r.opcodes[k] = v;
        for (const auto& [k, v] : region)
            r.opcodes[k] = v;
        file.regions.push_back(std::move(r));
        region.clear();
        inRegion = false;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '<') {
            // A header without its '>' takes the rest of the text as its name and ends the parse.
            const std::size_t close = text.find('>', i);
            const std::string header = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? text.size() : close + 1;
            // Must come before the clears below, which would drop the opcodes the open region
            // still has to inherit.
            closeRegion();
            if (header == "control") {
                level = Level::control;
            } else if (header == "global") {
                level = Level::global;
                // A wider header also empties the narrower levels, so an earlier group's opcodes
                // do not reach regions under a new <global> or <master>.
                global.clear();
                master.clear();
                group.clear();
            } else if (header == "master") {
                level = Level::master;
                master.clear();
                group.clear();
            } else if (header == "group") {
                level = Level::group;
                group.clear();
            } else if (header == "region") {
                level = Level::region;
                inRegion = true;
            } else {
                level = Level::other;
                noteUnknown("<" + header + ">");
            }
            continue;
        }
        if (text[i] == '#') { // #define, #include
            std::size_t j = i + 1;
            while (j < text.size() && isNameChar(text[j]))
                ++j;
            // Only the directive's word is noted. The rest of its line is skipped, so a name it
            // defines is not replaced in later values.
            noteUnknown(text.substr(i, j - i));
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && isNameChar(text[j]))
            ++j;
        if (j == i || j >= text.size() || text[j] != '=') {
            // Not an opcode: skip the word.
            while (i < text.size() && !isSpace(text[i]) && text[i] != '<')
                ++i;
            continue;
        }
        const std::string name = text.substr(i, j - i);
        const std::size_t end = valueEnd(text, j + 1);
        const std::string value = trimmed(text.substr(j + 1, end - j - 1));
        i = end;
        // Tested before the opcode's name, since the unread header is already noted and its
        // opcodes need no entries of their own.
        if (level == Level::other)
            continue;
        if (kKnownOpcodes.count(name) == 0) {
            noteUnknown(name);
            continue;
        }
        switch (level) {
        case Level::control:
            if (name == "default_path")
                file.defaultPath = value;
            else
                noteUnknown(name);
            break;
        case Level::global: global[name] = value; break;
        case Level::master: master[name] = value; break;
        case Level::group: group[name] = value; break;
        case Level::region: region[name] = value; break;
        case Level::none: group[name] = value; break; // opcodes before any header act as a group's
        case Level::other: break;
        }
    }
    // No header follows the last region, so the end of the text has to close it.
    closeRegion();
    return file;
}
