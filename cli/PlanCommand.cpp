// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli plan DISK SYSTEM [--json]: how the System fills the instrument's sample memory.
#include "CatalogOpen.h"
#include "CliSupport.h"
#include "Commands.h"
#include "MemoryPlan.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

// Reports how much sample memory the multisounds of one System take, as a table or as one JSON
// object. runPlan opens the catalog, picks the System and hands its MemoryPlan to one of two
// printers. Both write into a string stream, and standard output gets the finished text in one go.
std::string percent(unsigned words)
{
    char text[32];
    // A share of 0.125 prints as "12.5%", padded on the left so that the column lines up.
    std::snprintf(text, sizeof text, "%6.1f%%", 100.0 * MemoryPlan::share(words));
    return text;
}

// Signed, because the free count drops below zero when the System is too large.
std::string wordsColumn(long long words)
{
    char text[32];
    std::snprintf(text, sizeof text, "%7lld words", words);
    return text;
}

void printText(const std::string& systemName, const MemoryPlan& plan, std::ostream& out)
{
    out << "Memory of the System " << jsonQuoted(systemName) << " (" << MemoryPlan::kCapacity << " words):\n";
    for (const auto& entry : plan.multisounds)
        out << "  " << jsonQuoted(entry.name) << "  " << wordsColumn(entry.words) << " " << percent(entry.words) << "\n";
    out << "  Total       " << wordsColumn(plan.used()) << " " << percent(plan.used()) << "\n";
    // Only this branch casts free() to unsigned: a negative count would wrap to a huge one. With
    // free() at -5 the other branch prints "-5 words" and then "(5 words too many".
    if (plan.fits())
        out << "  Free        " << wordsColumn(plan.free()) << " " << percent(static_cast<unsigned>(plan.free())) << "\n";
    else
        out << "  Free        " << wordsColumn(plan.free()) << "  (" << -plan.free()
            << (plan.free() == -1 ? " word" : " words") << " too many: the System does not fit into a standard DSS-1)\n";
}

void printJson(const std::string& systemName, const MemoryPlan& plan, std::ostream& out)
{
    out << "{\"system\":" << jsonQuoted(systemName) << ",\"capacity\":" << MemoryPlan::kCapacity
        << ",\"used\":" << plan.used() << ",\"free\":" << plan.free() << ",\"multisounds\":[";
    for (std::size_t i = 0; i < plan.multisounds.size(); ++i)
        out << (i ? "," : "") << "{\"name\":" << jsonQuoted(plan.multisounds[i].name)
            << ",\"words\":" << plan.multisounds[i].words << "}";
    out << "]}\n";
}

} // namespace

int runPlan(const CommandArgs& args)
{
    const std::vector<std::string>& positional = args.positional();
    const bool json = args.has("--json");

    // Lengths come from the parameter blocks: the sample data stays in the file.
    const auto catalog = openCatalog(positional[0]);
    printLoadWarnings(catalog->report());
    // Points into the catalog, as does the System reference below, so the catalog must outlive
    // both.
    const Disk* disk = &catalog->disk();
    const System& system = disk->systems[resolveSystemIndex(*disk, positional[1])];
    const MemoryPlan plan = memoryPlan(system, *disk);
    std::ostringstream text;
    if (json)
        printJson(system.name, plan, text);
    else
        printText(system.name, plan, text);
    std::cout << text.str() << std::flush;
    // The flush above comes first, so a failed write shows in the stream state and gives exit
    // status 1.
    return std::cout ? 0 : 1;
}
