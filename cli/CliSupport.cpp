// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSupport.h"

#include "ProgressBar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {

// Makes names and messages fit to print and turns a SYSTEM argument into a position in a Disk.
// Both escaping routes end in escapedByte: escapedName lets only printable ASCII through, while
// terminalSafe first asks utf8SequenceAt whether a high byte begins a valid character and copies
// such a character whole. Load warnings pass through terminalSafe, the names in the not-found
// error through escapedName. openForChange adds a waiting status to the session's own call.
std::string escapedByte(unsigned char byte)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", byte);
    return escape;
}

// The length of the valid UTF-8 sequence at text[at] (a character of two to four bytes), or 0.
std::size_t utf8SequenceAt(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upwards only values beyond Unicode,
    // so they get 0, as does a continuation byte standing where a lead should be.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                              : 0;
    // Checked before any further byte is read: a character cut off by the end of the text counts
    // as invalid.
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

} // namespace

std::string escapedName(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte > 0x7E) {
            out += escapedByte(byte);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string terminalSafe(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            if (const std::size_t length = utf8SequenceAt(text, i); length != 0) {
                out.append(text, i, length);
                i += length;
                continue;
            }
            out += escapedByte(byte);
        } else if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            out += escapedByte(byte);
        } else {
            out.push_back(static_cast<char>(byte));
        }
        ++i;
    }
    return out;
}

void printLoadWarnings(const LoadReport& report)
{
    for (const auto& line : report.lines())
        std::cerr << "warning: " << terminalSafe(line) << '\n';
    std::cerr << std::flush;
}

const LoadReport& openForChange(DiskSession& session, const std::string& path, const std::string& nextStep)
{
    // Clears the status on return and on an exception alike, but only if the callback below has
    // shown one.
    struct Notice {
        bool shown = false;
        ~Notice()
        {
            if (shown)
                clearWaitingStatus();
        }
    } notice;
    return session.openForChange(path, nextStep, [&] {
        showWaitingStatus("Waiting for " + path + ", which another tabrel-cli is changing...");
        notice.shown = true;
    });
}

unsigned resolveSystemIndex(const Disk& disk, const std::string& systemArg)
{
    // At most nine digits get through, so the largest value, 999999999, fits an unsigned long and
    // stoul cannot overflow. Anything else, such as "#", "#1a" or a longer number, is looked up as
    // a name.
    if (systemArg.size() > 1 && systemArg.size() <= 10 && systemArg[0] == '#'
        && std::all_of(systemArg.begin() + 1, systemArg.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const unsigned long n = std::stoul(systemArg.substr(1));
        // With three Systems "#3" gives 2, while "#0" and "#4" throw and are not tried as names.
        if (n >= 1 && n <= disk.systems.size())
            return static_cast<unsigned>(n - 1);
        throw std::runtime_error("The Disk has no System number " + systemArg.substr(1) + " (it holds "
                                 + std::to_string(disk.systems.size()) + ").");
    }
    for (std::size_t i = 0; i < disk.systems.size(); ++i)
        if (disk.systems[i].name == systemArg)
            return static_cast<unsigned>(i);
    throw std::runtime_error("The System named " + escapedName(systemArg) + " does not exist on the Disk named "
                             + escapedName(disk.name) + ".");
}
