// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFileNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

// Turns names that may hold any byte into file names that are legal and distinct within one
// archive. safeFileName looks at one name alone, while UniqueFileNames remembers what was handed
// out, so a name is made safe first and claimed after, as multisoundFileName does.
bool isUnsafe(unsigned char c)
{
    return c < 0x20 || c >= 0x7F || std::strchr("/\\:<>\"|?*", c) != nullptr;
}

std::string lowerCase(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Windows reserves these names whatever extension follows and ignores trailing spaces before it.
bool isDeviceName(const std::string& name)
{
    static const std::array<const char*, 26> devices = {"con",  "prn",  "aux",  "nul",  "conin$", "conout$", "com0",
                                                        "com1", "com2", "com3", "com4", "com5",   "com6",    "com7",
                                                        "com8", "com9", "lpt0", "lpt1", "lpt2",   "lpt3",    "lpt4",
                                                        "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    std::string stem = lowerCase(name.substr(0, name.find('.')));
    // For a stem that is empty or all spaces, find_last_not_of gives npos and npos + 1 is 0, so
    // everything is erased.
    stem.erase(stem.find_last_not_of(' ') + 1);
    return std::any_of(devices.begin(), devices.end(), [&](const char* device) { return stem == device; });
}

} // namespace

std::string safeFileName(const std::string& name)
{
    std::string result = name;
    std::replace_if(result.begin(), result.end(), [](char c) { return isUnsafe(static_cast<unsigned char>(c)); }, '_');
    if (isDeviceName(result))
        result.insert(0, "_");
    if (result.empty() || result == "." || result == "..")
        result = "_" + result;
    return result;
}

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".."
        && std::none_of(name.begin(), name.end(), [](char c) { return isUnsafe(static_cast<unsigned char>(c)); });
}

void UniqueFileNames::reserve(const std::string& fileName)
{
    taken.insert(lowerCase(fileName));
}

std::string UniqueFileNames::claim(const std::string& base, const std::string& extension)
{
    std::string candidate = base;
    // The extension counts in the comparison but is not returned: with "piano.wav" taken, "Piano"
    // comes back as "Piano (2)".
    for (int copy = 2; taken.count(lowerCase(candidate + extension)) != 0; ++copy)
        candidate = base + " (" + std::to_string(copy) + ")";
    taken.insert(lowerCase(candidate + extension));
    return candidate;
}

std::string multisoundFileName(UniqueFileNames& names, const std::string& multisoundName, const std::string& extension)
{
    std::string base = multisoundName;
    // Done before safeFileName, so "NUL.x" becomes "NUL_x", which is no device name.
    std::replace(base.begin(), base.end(), '.', '_');
    return names.claim(safeFileName(base), extension) + extension;
}
