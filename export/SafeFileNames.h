// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>

// DSS-1 names come from the instrument or from files and may hold any byte. A file name made from
// one replaces with "_" every path separator ("/", "\"), ":" and the other characters that common
// file systems refuse (< > " | ? *), control characters and bytes outside 7-bit ASCII, and gets a
// leading "_" when Windows would take it for a device (CON, NUL, COM0 ... COM9, CONIN$ ...).
std::string safeFileName(const std::string& name);

// Hands out names that no earlier one of the same archive already took, compared without regard
// to case (the file systems of Windows and macOS do not tell case apart): a repeated name gets
// " (2)", " (3)" ... before its extension.
class UniqueFileNames {
public:
    // Marks a whole file name as taken.
    void reserve(const std::string& fileName);
    // The base name to use for base + extension; the result is taken from then on.
    std::string claim(const std::string& base, const std::string& extension);

private:
    std::set<std::string> taken;
};

// The whole file name of a multisound's own file in an archive (its SoundFont, its SFZ file): its
// name with each "." as "_", so that the extension given is the only one, made safe and unique.
std::string multisoundFileName(UniqueFileNames& names, const std::string& multisoundName, const std::string& extension);

// True when the name is usable as one plain file name: not empty, not "." or "..", and without
// any character that safeFileName replaces.
bool isPlainFileName(const std::string& name);
