// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskEdit.h"

#include <algorithm>

namespace {

// Takes a change of the Disk back and does it again by swapping in whole copies of the name and
// Systems, while pool multisounds move by ownership between the Disk and the edit. The constructor
// runs the change and compares the pool's names before and after it to learn what came and went.
// Undo and redo then alternate, each first checking that the Disk stands as the other left it.
// Pool entries are found by name, the first match counting.
std::vector<std::string> poolNames(const Disk& disk)
{
    std::vector<std::string> names;
    for (const auto& m : disk.multisounds)
        names.push_back(m->name());
    return names;
}

// The pool entry of that name, taken out of the pool.
std::unique_ptr<Multisound> takeFromPool(Disk& disk, const std::string& name)
{
    const auto found = std::find_if(disk.multisounds.begin(), disk.multisounds.end(),
                                    [&](const std::unique_ptr<Multisound>& m) { return m->name() == name; });
    if (found == disk.multisounds.end())
        return nullptr;
    std::unique_ptr<Multisound> taken = std::move(*found);
    disk.multisounds.erase(found);
    return taken;
}

// Compares by value. The sizes are checked before each loop, so the same index is valid on both
// sides.
bool sameSystems(const std::vector<System>& a, const std::vector<System>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || !(a[i].multisoundList == b[i].multisoundList)
            || a[i].programs.size() != b[i].programs.size())
            return false;
        for (std::size_t p = 0; p < a[i].programs.size(); ++p)
            if (a[i].programs[p].name != b[i].programs[p].name || a[i].programs[p].params != b[i].programs[p].params)
                return false;
    }
    return true;
}

} // namespace

DiskEdit::DiskEdit(Disk& disk, const Change& change) : nameBefore(disk.name), systemsBefore(disk.systems)
{
    // Noted before the change runs, because afterwards the pool no longer shows where a dropped
    // multisound stood.
    const std::vector<std::string> namesBefore = poolNames(disk);
    std::vector<std::unique_ptr<Multisound>> gone = change(disk);
    nameAfter = disk.name;
    systemsAfter = disk.systems;
    for (auto& multisound : gone) {
        const std::string name = multisound->name();
        // A name that was not in the pool before gets the old pool's size as its position, and
        // undo limits that to the end.
        const auto at = std::find(namesBefore.begin(), namesBefore.end(), name);
        dropped.push_back({static_cast<std::size_t>(at - namesBefore.begin()), name, std::move(multisound)});
    }
    // Positions count in the full old pool, so the lower ones must go back first. With A B C D and
    // A, B dropped, C D becomes A C D and then A B C D; the other way round, B at 1 would land
    // between C and D.
    std::sort(dropped.begin(), dropped.end(), [](const Dropped& a, const Dropped& b) { return a.position < b.position; });
    for (const auto& name : poolNames(disk))
        if (std::find(namesBefore.begin(), namesBefore.end(), name) == namesBefore.end())
            addedNames.push_back(name);
}

bool DiskEdit::undo(Disk& disk)
{
    if (disk.name != nameAfter || !sameSystems(disk.systems, systemsAfter))
        return false;
    disk.name = nameBefore;
    disk.systems = systemsBefore;
    added.clear();
    // The added multisounds leave before the dropped ones return, so that the saved positions meet
    // a pool without them.
    for (const auto& name : addedNames)
        if (auto multisound = takeFromPool(disk, name))
            added.push_back(std::move(multisound));
    for (auto& d : dropped) { // in rising positions, so each goes back where it was
        const std::size_t at = std::min(d.position, disk.multisounds.size());
        disk.multisounds.insert(disk.multisounds.begin() + static_cast<std::ptrdiff_t>(at), std::move(d.multisound));
    }
    disk.modified = true;
    return true;
}

bool DiskEdit::redo(Disk& disk)
{
    if (disk.name != nameBefore || !sameSystems(disk.systems, systemsBefore))
        return false;
    disk.name = nameAfter;
    disk.systems = systemsAfter;
    // Position and name stay in the entry, so only ownership changes hands and a later undo can
    // use them again.
    for (auto& d : dropped)
        d.multisound = takeFromPool(disk, d.name);
    for (auto& multisound : added)
        disk.multisounds.push_back(std::move(multisound));
    added.clear();
    disk.modified = true;
    return true;
}

std::vector<std::unique_ptr<Multisound>> takeSystemAt(Disk& disk, unsigned index)
{
    std::vector<std::unique_ptr<Multisound>> taken;
    if (index >= disk.systems.size())
        return taken;
    const System& removed = disk.systems[index];
    for (const auto& name : removed.multisoundNames()) {
        const bool stillNeeded = std::any_of(disk.systems.begin(), disk.systems.end(), [&](const System& other) {
            return &other != &removed && other.usesMultisound(name);
        });
        if (!stillNeeded)
            if (auto multisound = takeFromPool(disk, name))
                taken.push_back(std::move(multisound));
    }
    // Must come last: `removed` refers into disk.systems, and the multisounds to hand back have to
    // be out of the pool before the System goes. A name listed twice is taken once, as the second
    // search finds nothing.
    disk.removeSystemAt(index);
    return taken;
}
