// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSupport.h"

#include "ProgressBar.h"
#include "ShownText.h"
#include "SystemLimits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {

std::string escapedByte(unsigned char byte)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", byte);
    return escape;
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
    return shownName(text);
}

std::string terminalMessage(const std::string& text)
{
    return shownText(text);
}

// Compares whole strings and converts nothing, so "048000" or "48000 " is refused and no number
// can overflow. After true, an empty rate means auto; only the return value tells that from a
// refusal.
bool parseImportRate(const std::string& text, std::optional<int>& rate)
{
    if (text == "auto") {
        rate.reset();
        return true;
    }
    for (const int known : {48000, 32000, 24000, 16000}) {
        if (text == std::to_string(known)) {
            rate = known;
            return true;
        }
    }
    return false;
}

void printLoadWarnings(const LoadReport& report)
{
    for (const auto& line : report.lines())
        std::cerr << "warning: " << terminalSafe(line) << '\n'; // one line each, whatever a name in it holds
    std::cerr << std::flush;
}

const LoadReport& openForChange(DiskSession& session, const std::string& path, const std::string& nextStep)
{
    // The destructor runs on return and when openForChange throws, so the waiting line does not
    // outlive the wait. It clears only a status that this call has put up.
    struct Notice {
        bool shown = false;
        ~Notice()
        {
            if (shown)
                clearWaitingStatus();
        }
    } notice;
    return session.openForChange(path, nextStep, [&] {
        showWaitingStatus("Waiting for " + terminalSafe(path) + ", which another tabrel-cli is changing...");
        notice.shown = true;
    });
}

unsigned resolveSystemIndex(const Disk& disk, const std::string& systemArg)
{
    // At most nine digits may follow the '#', so the largest number is 999999999 and std::stoul
    // cannot overflow even a 32-bit unsigned long. "#" alone, "#12a" or a longer number is looked
    // up as a name.
    if (systemArg.size() > 1 && systemArg.size() <= 10 && systemArg[0] == '#'
        && std::all_of(systemArg.begin() + 1, systemArg.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const unsigned long n = std::stoul(systemArg.substr(1));
        // With three Systems "#3" gives position 2, while "#0" and "#4" throw without trying the
        // names. The test for 1 also keeps n - 1 from wrapping round.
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

std::optional<unsigned> existingSystemIndex(const Disk& disk, const std::string& systemArg)
{
    // Wider than the number test in resolveSystemIndex: "#12a" goes there too, and throws when no
    // System bears that name, so a mistyped number never reads as a System to be made.
    if (systemArg.size() > 1 && systemArg[0] == '#')
        return resolveSystemIndex(disk, systemArg);
    for (std::size_t i = 0; i < disk.systems.size(); ++i)
        if (disk.systems[i].name == systemArg)
            return static_cast<unsigned>(i);
    return std::nullopt;
}

// row is a position counted from 0, as the two lookups above return it, and is not checked here.
// The free words are worked out from the Disk as it stands at the call, so call this after the
// multisound is added.
void printMultisoundAdded(const Disk& disk, unsigned row, const std::string& name, std::size_t sounds, int rate,
                          const Multisound& multisound)
{
    std::cout << "Added " << escapedName(name) << " (" << sounds << (sounds == 1 ? " sound, " : " sounds, ") << rate
              << " Hz, " << multisound.lengthInWords() << " words) to the System " << escapedName(disk.systems[row].name)
              << "; " << systemWordsFree(disk.systems[row], disk) << " words free.\n";
}
