// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameSearch.h"

#include "DiskCatalog.h"

#include <algorithm>
#include <set>

namespace {

// Finds names by substring with ASCII case folded. Both findNames overloads run one template that
// meets the Systems only through a callback, so a Disk and a catalog are searched by the same
// rules. The pool is searched after the Systems because it needs the names their lists gathered.
char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool containsFolded(const std::string& name, const std::string& text)
{
    // Both sides are folded, so "PIANO" is found in "Grand Piano".
    return std::search(name.begin(), name.end(), text.begin(), text.end(),
                       [](char a, char b) { return folded(a) == folded(b); })
        != name.end();
}

namespace {

template <class ForEachSystem>
std::vector<NameMatch> findNamesIn(ForEachSystem&& forEachSystem, const Disk& pool, const std::string& text)
{
    std::vector<NameMatch> matches;
    std::set<std::string> listed;
    // Matches hold copies of the names, so each System needs to live only for its own call.
    forEachSystem([&](const System& system) {
        if (containsFolded(system.name, text))
            matches.push_back({NameMatch::Kind::system, system.name, system.name});
        std::set<std::string> given;
        for (const Program& program : system.programs)
            if (containsFolded(program.name, text) && given.insert(program.name).second)
                matches.push_back({NameMatch::Kind::program, system.name, program.name});
        // Cleared so that a multisound sharing its name with a matching program is still given.
        given.clear();
        for (const auto& entry : system.multisoundList) {
            listed.insert(entry.name);
            if (containsFolded(entry.name, text) && given.insert(entry.name).second)
                matches.push_back({NameMatch::Kind::multisound, system.name, entry.name});
        }
    });
    for (const auto& multisound : pool.multisounds) {
        const std::string name = multisound->name();
        // The listed names are compared exactly: a pool "Piano" is given even when the lists hold
        // only "PIANO". Two unlisted pool multisounds of one name give two matches.
        if (listed.count(name) == 0 && containsFolded(name, text))
            matches.push_back({NameMatch::Kind::multisound, std::nullopt, name});
    }
    return matches;
}

} // namespace

std::vector<NameMatch> findNames(const Disk& disk, const std::string& text)
{
    return findNamesIn(
        [&](const auto& f) {
            for (const System& system : disk.systems)
                f(system);
        },
        disk, text);
}

std::vector<NameMatch> findNames(const DiskCatalog& catalog, const std::string& text)
{
    return findNamesIn([&](const auto& f) { catalog.forEachSystem(f); }, catalog.disk(), text);
}
