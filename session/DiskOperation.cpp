// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskOperation.h"

#include "MultisoundName.h"
#include "ShownText.h"

#include <memory>
#include <stdexcept>

namespace {

using Dropped = std::vector<std::unique_ptr<Multisound>>;

// The name goes through shownName before it is quoted, as in the messages of DiskSession.cpp.
std::string quotedName(const std::string& name)
{
    return "'" + shownName(name) + "'";
}

// systemAtRow refuses a row the Disk does not have, so a description built from this also checks
// the row.
std::string quotedSystem(const Disk& disk, unsigned row)
{
    return quotedName(systemAtRow(disk, row).name);
}

} // namespace

// The name is looked up only for the refusal: the result is dropped, and the change looks it up
// again in the Disk it is given.
DiskOperation DiskOperation::copyMultisound(const Disk& disk, unsigned from, unsigned to, const std::string& name)
{
    resolveMultisoundName(systemAtRow(disk, from), name);
    // Called only so that a missing target row is refused now rather than when the change runs.
    systemAtRow(disk, to);
    // The rows and the name are captured by value, so the change can outlive this call; disk is
    // not captured, and the change works on the Disk handed to it. The leading :: picks the free
    // function, not this static member of the same name.
    return {"Copy to System", [=](Disk& d) {
                ::copyMultisound(d, from, to, name);
                return Dropped{};
            }};
}

DiskOperation DiskOperation::removeMultisound(const Disk& disk, unsigned system, const std::string& name)
{
    resolveMultisoundName(systemAtRow(disk, system), name);
    // The result of the free function is passed on, so whoever applies the change receives the
    // multisounds that left the pool.
    return {"Remove Multisound", [=](Disk& d) { return ::removeMultisound(d, system, name); }};
}

DiskOperation DiskOperation::copyProgram(const Disk& disk, unsigned from, unsigned program, unsigned to, unsigned target)
{
    checkProgramNumber(program);
    checkProgramNumber(target);
    systemAtRow(disk, from);
    systemAtRow(disk, to);
    return {"Copy Program", [=](Disk& d) {
                ::copyProgram(d, from, program, to, target);
                return Dropped{};
            }};
}

DiskOperation DiskOperation::assignMultisound(const Disk& disk, unsigned system, unsigned program, const std::string& name,
                                              Oscillators oscillators)
{
    // The name is not checked here: it may be the pool's rather than the System's, which the
    // change settles.
    checkProgramNumber(program);
    systemAtRow(disk, system);
    return {"Choose Multisound", [=](Disk& d) {
                ::assignMultisound(d, system, program, name, oscillators);
                return Dropped{};
            }};
}

DiskOperation DiskOperation::addMultisound(const Disk& disk, std::optional<unsigned> row, const std::string& newSystemName,
                                           const Multisound& multisound)
{
    // Without a row there is nothing to check: the change makes the new System itself.
    if (row)
        systemAtRow(disk, *row);
    // Shared, not copied, by the copies of the operation; the pool takes a copy of its own.
    return {"Import Audio", [=, added = std::make_shared<const Multisound>(multisound)](Disk& d) {
                addNewMultisound(d, row, newSystemName, *added);
                return Dropped{};
            }};
}

DiskOperation DiskOperation::addedInCopy(const Disk& disk, std::shared_ptr<Disk> copy)
{
    // The number of Systems marks where the add's own begin: with 3 in the Disk and 5 in the copy,
    // those at 3 and 4 are new. This holds because an add puts its Systems at the end.
    const std::size_t kept = disk.systems.size();
    if (copy->systems.size() < kept)
        throw std::invalid_argument("addedInCopy: the copy has lost Systems of the Disk");
    return {"Add to Disk", [kept, copy](Disk& d) {
                if (d.systems.size() != kept)
                    throw std::logic_error("addedInCopy: the Disk changed since it was copied");
                // The copy's pool is the Disk's (by name and content, renamed where it clashed), then
                // what the add brought: those move over, once.
                std::vector<std::unique_ptr<Multisound>> brought;
                // The search is in the Disk's pool, which this loop does not grow. A null slot is
                // one whose multisound has already been moved out.
                for (auto& multisound : copy->multisounds)
                    if (multisound && !d.findMultisound(multisound->name()))
                        brought.push_back(std::move(multisound));
                // With 3 kept of 5, this inserts the copy's elements 3 and 4 behind the Disk's
                // own.
                d.systems.insert(d.systems.end(), copy->systems.begin() + static_cast<std::ptrdiff_t>(kept),
                                 copy->systems.end());
                for (auto& multisound : brought)
                    d.multisounds.push_back(std::move(multisound));
                // The lists were changed directly here, so the flag is set by hand.
                d.modified = true;
                return Dropped{};
            }};
}

DiskOperation DiskOperation::addReceived(const Disk& disk, SystemImage image, const std::optional<std::string>& name)
{
    // Named now, so that a redo brings the System back under the name it was given.
    image.name = name ? *name : disk.nextNewSystemName();
    // The copies of the operation share one image, and it is const, so each run adds the same
    // System.
    auto received = std::make_shared<const SystemImage>(std::move(image));
    return {"Receive " + quotedName(received->name), [received](Disk& d) {
                d.addSystem(*received);
                return Dropped{};
            }};
}

DiskOperation DiskOperation::renameDisk(const Disk& disk, const std::string& newName)
{
    // The description is built now and so carries the old name; newName is only seen by the
    // change.
    return {"Rename Disk '" + shownName(disk.name) + "'", [=](Disk& d) {
                d.setName(newName);
                return Dropped{};
            }};
}

DiskOperation DiskOperation::renameSystem(const Disk& disk, unsigned row, const std::string& newName)
{
    return {"Rename System " + quotedSystem(disk, row), [=](Disk& d) {
                d.renameSystem(row, newName);
                return Dropped{};
            }};
}

DiskOperation DiskOperation::removeSystem(const Disk& disk, unsigned row)
{
    // takeSystemAt hands back the pool multisounds that went with the System.
    return {"Remove System " + quotedSystem(disk, row), [=](Disk& d) { return takeSystemAt(d, row); }};
}

DiskOperation DiskOperation::moveSystem(const Disk& disk, unsigned row, unsigned to)
{
    // Written with additions because the rows are unsigned. Row 2 may go to 1 (1 + 1 = 2) or 3 (2
    // + 1 = 3). Row 0 moved up gives a to that has wrapped round; to + 1 is 0 again and passes
    // here, and the row check below refuses it.
    if (to + 1 != row && to != row + 1)
        throw std::invalid_argument("moveSystem: a System moves to a neighbouring row");
    systemAtRow(disk, to);
    return {"Move System " + quotedSystem(disk, row) + (to < row ? " Up" : " Down"), [=](Disk& d) {
                d.swapSystems(row, to);
                return Dropped{};
            }};
}
