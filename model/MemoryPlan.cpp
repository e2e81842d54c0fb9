// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryPlan.h"

#include "Disk.h"

namespace {

// Counts the words that each multisound of a System takes, looking the multisound up by name in an
// image or on a Disk. Both overloads walk the multisound list in order and hand entryWords what
// they found; on null it uses the list entry's length. A negative length counts as 0, since a cast
// to unsigned would make it huge and spoil the sum in used().
unsigned entryWords(const Multisound* multisound, const MultisoundListEntry& entry)
{
    const int words = multisound ? multisound->lengthInWords() : entry.length;
    return words > 0 ? static_cast<unsigned>(words) : 0u;
}

} // namespace

unsigned MemoryPlan::used() const
{
    unsigned total = 0;
    for (const auto& entry : multisounds)
        total += entry.words;
    return total;
}

MemoryPlan memoryPlan(const SystemImage& image)
{
    MemoryPlan plan;
    for (const auto& entry : image.multisoundList) {
        // By name: an image of a Disk that lacks a multisound has fewer multisounds than entries.
        const Multisound* multisound = nullptr;
        // The first multisound with the name counts, and null slots are passed over.
        for (const auto& m : image.multisounds)
            if (m && m->name() == entry.name) {
                multisound = m.get();
                break;
            }
        plan.multisounds.push_back({entry.name, entryWords(multisound, entry)});
    }
    return plan;
}

MemoryPlan memoryPlan(const System& system, const Disk& disk)
{
    MemoryPlan plan;
    for (const auto& entry : system.multisoundList)
        plan.multisounds.push_back({entry.name, entryWords(disk.findMultisound(entry.name), entry)});
    return plan;
}
