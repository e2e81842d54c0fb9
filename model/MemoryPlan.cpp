#include "MemoryPlan.h"

#include "Disk.h"

namespace {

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
    for (std::size_t i = 0; i < image.multisoundList.size(); ++i) {
        const Multisound* multisound = i < image.multisounds.size() ? image.multisounds[i].get() : nullptr;
        plan.multisounds.push_back({image.multisoundList[i].name, entryWords(multisound, image.multisoundList[i])});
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
