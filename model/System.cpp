// SPDX-License-Identifier: GPL-3.0-or-later
#include "System.h"

#include <algorithm>

// Answers lookups and size sums on a System and handles the copying of a SystemImage. A System
// knows its multisounds only as list entries, whereas the image owns the objects through
// unique_ptr, so copying an image has to clone each of them. Copy assignment builds on the copy
// constructor and the defaulted move.
System::System() : programs(kProgramCount) {}

bool System::usesMultisound(const std::string& multisoundName) const
{
    return std::any_of(multisoundList.begin(), multisoundList.end(),
                       [&](const MultisoundListEntry& entry) { return entry.name == multisoundName; });
}

std::vector<std::string> System::multisoundNames() const
{
    std::vector<std::string> names;
    names.reserve(multisoundList.size());
    for (const auto& entry : multisoundList)
        names.push_back(entry.name);
    return names;
}

MultisoundListEntry System::multisoundEntry(std::uint8_t index) const
{
    // An index past the list gives an empty name and length 0, not an error.
    return index < multisoundList.size() ? multisoundList[index] : MultisoundListEntry{};
}

int System::transferSize() const
{
    // 32 programs and 3 list entries give 2560 + 42 + 40 = 2642.
    return 80 * static_cast<int>(programs.size()) + 14 * static_cast<int>(multisoundList.size()) + 40;
}

// Copies the list but leaves multisounds empty.
SystemImage::SystemImage(const System& system) : System(system) {}

SystemImage::SystemImage(const SystemImage& other) : System(other)
{
    multisounds.reserve(other.multisounds.size());
    // Every pointer is dereferenced, so none may be null.
    for (const auto& m : other.multisounds)
        multisounds.push_back(std::make_unique<Multisound>(*m));
}

SystemImage& SystemImage::operator=(const SystemImage& other)
{
    if (this != &other) {
        // The copy is finished before anything here changes, so an exception while cloning leaves
        // this image as it was.
        SystemImage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

unsigned SystemImage::totalWords() const
{
    unsigned total = 0;
    for (const auto& m : multisounds)
        total += static_cast<unsigned>(m->lengthInWords());
    return total;
}
