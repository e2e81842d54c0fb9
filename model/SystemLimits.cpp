// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemLimits.h"

#include "Disk.h"
#include "MemoryPlan.h"
#include "ShownText.h"

#include <stdexcept>

namespace {

// Checks a System against what the instrument holds, in the order of multisound count, sounds in
// each multisound and total words, and throws at the first limit exceeded. Sound counts come from
// the multisounds that the list entries name, while the words used and free come from the memory
// plan.
const Multisound* listed(const MultisoundListEntry& entry, const Disk& disk, const Multisound* incoming)
{
    // The incoming multisound goes before a pooled one of the same name, so the sounds counted are
    // those about to join.
    if (incoming && incoming->name() == entry.name)
        return incoming;
    return disk.findMultisound(entry.name);
}

} // namespace

long long systemWordsFree(const System& system, const Disk& disk)
{
    return memoryPlan(system, disk).free();
}

void checkSystemLimits(const System& system, const Disk& disk, const Multisound* incoming)
{
    if (system.multisoundList.size() > kMaxMultisoundsPerSystem)
        throw std::runtime_error("The System named " + shownName(system.name) + " would hold "
                                 + std::to_string(system.multisoundList.size())
                                 + " multisounds; the DSS-1 holds at most 16.");
    for (const auto& entry : system.multisoundList) {
        const Multisound* multisound = listed(entry, disk, incoming);
        // An entry that names no multisound at hand has no sounds to count and is passed over
        // here.
        if (multisound && multisound->soundCount() > static_cast<int>(kMaxSoundsPerMultisound))
            throw std::runtime_error("The multisound " + shownName(entry.name) + " has " + std::to_string(multisound->soundCount())
                                     + " sounds; the DSS-1 plays at most 16 in a multisound.");
    }
    // A multisound about to join the pool counts with its list entry's length, which is its own.
    const unsigned long long words = memoryPlan(system, disk).used();
    // The subtraction in the message is unsigned; it cannot wrap because it is reached only when
    // words is above the limit.
    if (words > kMaxSystemWords)
        throw std::runtime_error("The System named " + shownName(system.name) + " would need " + std::to_string(words)
                                 + " words of sample memory; the DSS-1 holds " + std::to_string(kMaxSystemWords)
                                 + " (" + std::to_string(words - kMaxSystemWords) + " too many).");
}
