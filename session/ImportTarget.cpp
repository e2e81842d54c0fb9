// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportTarget.h"

#include "DiskComposition.h"
#include "ShownText.h"
#include "SystemLimits.h"

#include <stdexcept>

// Checks an import against a System and then adds the multisound to the Disk. The constructor
// copies the System, or starts an empty one, and the later checks read that copy, so a change made
// to the Disk afterwards is not seen by them.
ImportTarget::ImportTarget(const Disk& disk, std::optional<unsigned> row, const std::string& newSystemName)
    : row_(row)
{
    if (row)
        system_ = systemAtRow(disk, *row);
    else
        system_.name = newSystemName;
    // Refuses at the limit itself, because the import needs one more place.
    if (system_.multisoundList.size() >= kMaxMultisoundsPerSystem)
        throw std::runtime_error("The System named " + shownName(system_.name) + " holds 16 multisounds already, as many as "
                                 "the DSS-1 holds.");
}

void ImportTarget::checkName(const std::string& name) const
{
    if (system_.usesMultisound(name))
        throw std::runtime_error("The System named " + shownName(system_.name) + " already holds a multisound named "
                                 + shownName(name) + ".");
}

long long ImportTarget::wordsFree(const Disk& disk) const
{
    return systemWordsFree(system_, disk);
}

// An empty row_ is passed on as it is, together with the name for the new System.
unsigned ImportTarget::add(Disk& disk, const Multisound& multisound) const
{
    return addNewMultisound(disk, row_, system_.name, multisound);
}
