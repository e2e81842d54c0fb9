// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryNames.h"

#include "SafeOutput.h"

#include <cctype>

// The temporary file's name is the same on every system, so that the sweep of one finds the
// leftovers of the other on a shared folder too.
namespace {

constexpr std::size_t kMaxNameLength = 255; // bytes of a file name on the usual file systems

std::string hex(std::uint64_t value, int digits)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// FNV-1a: names a target whose own name leaves no room in a temporary file's name.
std::uint64_t nameHash(const std::string& name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

const std::string kMark = ".tabrel-";
const std::string kSuffix = ".tmp";
constexpr std::size_t kRandomDigits = 12;

bool isHexRun(const std::string& text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || std::isupper(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

} // namespace

namespace safeoutput {

std::string temporaryName(const std::string& targetName, std::uint64_t random)
{
    const std::string tail = hex(random, kRandomDigits) + kSuffix;
    const std::string named = "." + targetName + kMark + tail;
    if (named.size() <= kMaxNameLength)
        return named;
    return kMark + hex(nameHash(targetName), 16) + "-" + tail;
}

} // namespace safeoutput

bool isTemporaryNameFor(const std::string& entry, const std::string& targetName)
{
    const std::size_t tail = kRandomDigits + kSuffix.size();
    if (entry.size() < tail || entry.compare(entry.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0
        || !isHexRun(entry, entry.size() - tail, kRandomDigits))
        return false;
    const std::string head = entry.substr(0, entry.size() - tail);
    return head == "." + targetName + kMark || head == kMark + hex(nameHash(targetName), 16) + "-";
}
