// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskComposition.h"

#include "MultisoundName.h"
#include "ShownText.h"
#include "SystemLimits.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Position of the first entry with exactly this name, or nullopt. Programs store this position in
// their multisound bytes, so it is a number as well as a place in the list.
std::optional<std::size_t> listPosition(const System& system, const std::string& name)
{
    const auto& list = system.multisoundList;
    const auto found = std::find_if(list.begin(), list.end(), [&](const MultisoundListEntry& e) { return e.name == name; });
    if (found == list.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - list.begin());
}

// Turns the user's text into a multisound name. Callers dereference listPosition of the result
// without a check, so it has to be a name on that System's list.
std::string listedName(const System& system, const std::string& text)
{
    return resolveMultisoundName(system, text);
}

// Builds a list entry with the pooled multisound's length. The length passed in counts only when
// the pool has no multisound of that name.
MultisoundListEntry entryFor(const Disk& disk, const std::string& name, std::int32_t listedLength)
{
    const Multisound* pooled = disk.findMultisound(name);
    return {name, pooled ? pooled->lengthInWords() : listedLength};
}

// Hands over the pooled multisounds of this name once no System lists it, otherwise an empty
// vector. It looks at disk.systems, so the edited System must be stored there first.
std::vector<std::unique_ptr<Multisound>> dropFromPoolWhenUnlisted(Disk& disk, const std::string& name)
{
    std::vector<std::unique_ptr<Multisound>> dropped;
    const bool listed = std::any_of(disk.systems.begin(), disk.systems.end(),
                                    [&](const System& s) { return s.usesMultisound(name); });
    if (listed)
        return dropped;
    for (auto& m : disk.multisounds)
        if (m->name() == name)
            dropped.push_back(std::move(m));
    // Moving the owners out left null pointers in the pool, and code that walks the pool
    // dereferences every element.
    std::erase(disk.multisounds, nullptr);
    return dropped;
}

std::string quoted(const std::string& text)
{
    return "\"" + shownName(text) + "\"";
}

} // namespace

// Rows count from 0 here and from 1 in the message. The reference points into disk.systems and
// must not be used after that vector grows or the row is replaced.
const System& systemAtRow(const Disk& disk, unsigned row)
{
    if (row >= disk.systems.size())
        throw std::runtime_error("There is no System at row " + std::to_string(row + 1) + " of the Disk named "
                                 + shownName(disk.name) + ".");
    return disk.systems[row];
}

// Takes numbers from 0, while the message counts from 1: 31 is the last valid one, and 32 is
// reported as program 33.
void checkProgramNumber(unsigned program)
{
    if (program >= System::kProgramCount)
        throw std::runtime_error("There is no program " + std::to_string(program + 1)
                                 + ": the DSS-1's programs are numbered 1 to 32.");
}

// Works on a copy of the System, or on a new one when no row is given, and stores it only after
// the checks, so a throw leaves the Disk as it was. Returns the row of the System that now holds
// the multisound.
unsigned addNewMultisound(Disk& disk, std::optional<unsigned> systemIndex, const std::string& newSystemName,
                          const Multisound& multisound)
{
    System candidate;
    if (systemIndex)
        candidate = systemAtRow(disk, *systemIndex);
    else
        candidate.name = newSystemName;
    const std::string name = multisound.name();

    const Multisound* pooled = disk.findMultisound(name);
    // The same name with the same content is accepted, and the pooled multisound is then shared
    // instead of stored again.
    if (pooled && !pooled->sameContent(multisound))
        throw std::runtime_error("Name conflict when adding System to Disk. A different multisound named " + shownName(name)
                                 + " is already in the Disk.");
    if (candidate.usesMultisound(name))
        throw std::runtime_error("The System named " + shownName(candidate.name) + " already holds a multisound named " + shownName(name) + ".");
    candidate.multisoundList.push_back({name, multisound.lengthInWords()});
    // The multisound is passed along because it is not necessarily in the pool yet, where its name
    // could be looked up.
    checkSystemLimits(candidate, disk, &multisound);

    if (!pooled) {
        auto copy = std::make_unique<Multisound>(multisound);
        // The number is the place of the entry just appended: the third multisound of a System
        // gets 2.
        if (!copy->params.empty())
            copy->params[0] = static_cast<std::uint8_t>(candidate.multisoundList.size() - 1);
        disk.multisounds.push_back(std::move(copy));
    }
    unsigned index = 0;
    if (systemIndex) {
        index = *systemIndex;
        disk.systems[index] = std::move(candidate);
    } else {
        index = static_cast<unsigned>(disk.systems.size());
        disk.systems.push_back(std::move(candidate));
    }
    disk.modified = true;
    return index;
}

// Adds only a list entry: both Systems share the one pooled multisound, so no sample data is
// copied. Programs of the target keep their numbers, because the entry goes to the end.
void copyMultisound(Disk& disk, unsigned from, unsigned to, const std::string& text)
{
    const System& source = systemAtRow(disk, from);
    System candidate = systemAtRow(disk, to);
    const std::string name = listedName(source, text);
    // Copying within one System ends here too, as the name is already on its list.
    if (candidate.usesMultisound(name))
        throw std::runtime_error("The System named " + shownName(candidate.name) + " already holds the multisound " + shownName(name) + ".");
    candidate.multisoundList.push_back(entryFor(disk, name, source.multisoundList[*listPosition(source, name)].length));
    checkSystemLimits(candidate, disk);
    disk.systems[to] = std::move(candidate);
    disk.modified = true;
}

// Refuses while a program still plays the multisound; otherwise takes it off the list and
// renumbers the programs. The multisounds that leave the pool go to the caller, who then owns
// them; the result is empty when another System still lists the name.
std::vector<std::unique_ptr<Multisound>> removeMultisound(Disk& disk, unsigned systemIndex, const std::string& text)
{
    System candidate = systemAtRow(disk, systemIndex);
    const std::string name = listedName(candidate, text);
    const std::size_t position = *listPosition(candidate, name);
    // The size before the erase, needed below to tell which program bytes referred to an entry of
    // the list.
    const std::size_t oldSize = candidate.multisoundList.size();

    std::string players;
    int playerCount = 0;
    for (std::size_t p = 0; p < candidate.programs.size(); ++p) {
        const ByteVector& params = candidate.programs[p].params;
        // A parameter block too short to hold both multisound bytes is passed over, here and in
        // the renumbering, so that no byte past its end is touched.
        if (params.size() <= Program::kMultisound2)
            continue;
        // One oscillator is enough to count as playing it. The program is listed once even if both
        // do.
        if (params[Program::kMultisound1] == position || params[Program::kMultisound2] == position) {
            players += (players.empty() ? "" : ", ") + std::to_string(p + 1) + " " + quoted(candidate.programs[p].name);
            ++playerCount;
        }
    }
    if (playerCount > 0)
        throw std::runtime_error("The multisound " + shownName(name) + " cannot be removed from the System named " + shownName(candidate.name)
                                 + ": it is played by program" + (playerCount > 1 ? "s " : " ") + players
                                 + ". Assign another multisound to " + (playerCount > 1 ? "them" : "it") + " first.");

    candidate.multisoundList.erase(candidate.multisoundList.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& program : candidate.programs) {
        if (program.params.size() <= Program::kMultisound2)
            continue;
        for (const std::size_t byte : {Program::kMultisound1, Program::kMultisound2}) {
            const std::uint8_t number = program.params[byte];
            // Entries behind the removed one move up by one. With four entries and position 1
            // removed, 2 becomes 1 and 3 becomes 2, while 0 stays. A byte of 4 or more named no
            // entry and is left alone.
            if (number > position && number < oldSize)
                program.params[byte] = static_cast<std::uint8_t>(number - 1);
        }
    }
    disk.systems[systemIndex] = std::move(candidate);
    disk.modified = true;
    // Must follow the assignment to disk.systems: the old System still listed the name and would
    // have kept the multisound in the pool.
    return dropFromPoolWhenUnlisted(disk, name);
}

// Copies a program and rewrites its multisound bytes, because the same multisound may have another
// number in the target System. Multisounds that the target lacks are added to its list, and the
// program in the target slot is replaced.
void copyProgram(Disk& disk, unsigned from, unsigned program, unsigned to, unsigned target)
{
    checkProgramNumber(program);
    checkProgramNumber(target);
    const System& source = systemAtRow(disk, from);
    System candidate = systemAtRow(disk, to);
    // Taken by value, so that the renumbering does not touch the source's program.
    Program copied = source.programs[program];

    if (copied.params.size() > Program::kMultisound2) {
        for (const std::size_t byte : {Program::kMultisound1, Program::kMultisound2}) {
            const std::uint8_t number = copied.params[byte];
            if (number >= source.multisoundList.size())
                continue;
            const MultisoundListEntry& entry = source.multisoundList[number];
            // If the source's number 2 is "C" and the target lists "C" first, the byte becomes 0.
            // If a target with three entries lacks it, "C" is appended and the byte becomes 3.
            // When both oscillators play "C", the second finds the entry that the first one added.
            std::optional<std::size_t> position = listPosition(candidate, entry.name);
            if (!position) {
                candidate.multisoundList.push_back(entryFor(disk, entry.name, entry.length));
                position = candidate.multisoundList.size() - 1;
            }
            copied.params[byte] = static_cast<std::uint8_t>(*position);
        }
    }
    // Checked with the added entries and before anything is stored, so a System over its limits
    // leaves the Disk unchanged.
    checkSystemLimits(candidate, disk);
    candidate.programs[target] = std::move(copied);
    disk.systems[to] = std::move(candidate);
    disk.modified = true;
}

// Looks for the text in the System's own list first and in the Disk's pool only when nothing there
// fits. A multisound found in the pool is appended to the list, and the program's bytes are then
// set to its position.
void assignMultisound(Disk& disk, unsigned systemIndex, unsigned program, const std::string& text,
                      Oscillators oscillators)
{
    checkProgramNumber(program);
    System candidate = systemAtRow(disk, systemIndex);
    std::string name;
    if (!multisoundNamesMeant(candidate.multisoundNames(), text).empty()) {
        name = resolveMultisoundName(candidate, text);
    } else {
        std::vector<std::string> pool;
        for (const auto& m : disk.multisounds)
            pool.push_back(m->name());
        const std::vector<std::string> fitting = multisoundNamesMeant(pool, text);
        if (fitting.empty())
            throw std::runtime_error("There is no multisound named " + shownName(text) + " in the System named " + shownName(candidate.name)
                                     + " or elsewhere on the Disk named " + shownName(disk.name) + ".");
        // More than one pooled name fits, and choosing one silently could assign the wrong
        // multisound.
        if (fitting.size() > 1)
            throw std::runtime_error("The name " + shownName(text) + " fits several multisounds of the Disk named " + shownName(disk.name)
                                     + ". Give the whole name with its trailing spaces.");
        name = fitting.front();
        // The length 0 is not used, since the name was just taken from the pool and entryFor finds
        // it there.
        candidate.multisoundList.push_back(entryFor(disk, name, 0));
        checkSystemLimits(candidate, disk);
    }
    const auto number = static_cast<std::uint8_t>(*listPosition(candidate, name));
    ByteVector& params = candidate.programs[program].params;
    // Both bytes must exist before they are written. An entry appended above exists only in the
    // copy, so it vanishes with the throw.
    if (params.size() <= Program::kMultisound2)
        throw std::runtime_error("Program " + std::to_string(program + 1) + " of the System named " + shownName(candidate.name)
                                 + " has a damaged parameter block.");
    const ByteVector before = params;
    // The two tests exclude one oscillator each, so a value other than One and Two sets both
    // bytes.
    if (oscillators != Oscillators::Two)
        params[Program::kMultisound1] = number;
    if (oscillators != Oscillators::One)
        params[Program::kMultisound2] = number;
    // Equal bytes alone do not prove that nothing changed. If a byte held 3 while the list had
    // three entries, appending the multisound as number 3 leaves the byte the same, but the longer
    // list still has to be stored.
    if (params == before && candidate.multisoundList.size() == disk.systems[systemIndex].multisoundList.size())
        return; // it plays that multisound already
    disk.systems[systemIndex] = std::move(candidate);
    disk.modified = true;
}
