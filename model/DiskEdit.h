// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One change of a Disk's Systems and pool that can be taken back and done again, for the app's
// Undo and Redo. It keeps the Disk's name and Systems as they were before and after the change,
// and moves (never copies) the pool multisounds the change dropped or added between the pool and
// itself. Undo managers take edits back in order; an edit whose Disk has changed in another way
// since (a System renamed, removed or received) is not taken back or done again: undo and redo
// then change nothing and return false.
class DiskEdit {
public:
    // A change of the Disk that hands back the pool multisounds it dropped (removeMultisound does).
    using Change = std::function<std::vector<std::unique_ptr<Multisound>>(Disk&)>;

    // Applies the change. When it throws, the Disk is as it was and the exception passes on.
    DiskEdit(Disk& disk, const Change& change);

    bool undo(Disk& disk);
    bool redo(Disk& disk);

private:
    std::string nameBefore, nameAfter;
    std::vector<System> systemsBefore, systemsAfter;
    // Multisounds the change dropped from the pool, with their positions there; held here while done.
    struct Dropped {
        std::size_t position = 0;
        std::string name;
        std::unique_ptr<Multisound> multisound;
    };
    std::vector<Dropped> dropped;
    // Names of the multisounds the change added to the pool (at its end); held here while undone.
    std::vector<std::string> addedNames;
    std::vector<std::unique_ptr<Multisound>> added;
};

// Removes the System at index as Disk::removeSystemAt does, handing back the pool multisounds that
// only it used instead of destroying them (so that an edit can put them back). Out of range:
// nothing changes.
std::vector<std::unique_ptr<Multisound>> takeSystemAt(Disk& disk, unsigned index);
