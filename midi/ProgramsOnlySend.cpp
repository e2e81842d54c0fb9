// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramsOnlySend.h"

#include "Dss1Protocol.h"
#include "MidiSafeBytes.h"

#include <stdexcept>

namespace {

// Sends the programs without the wave data, once the instrument's own multisound list has proved
// equal to the System's. Checks come first: unsendable bytes, then the callback, then the list
// comparison, and only after these is a program written.
constexpr std::uint32_t kListEntryUnits = 14;
constexpr std::uint32_t kProgramUnits = 80;

// The entry as it goes out to the instrument, whose list holds names of exactly 8 bytes.
MultisoundListEntry sentEntry(const MultisoundListEntry& entry)
{
    // Works on a copy: a 4-character name gains four spaces, a 10-character one loses its last
    // two.
    MultisoundListEntry wire = entry;
    wire.name = wire.name.substr(0, 8);
    wire.name.resize(8, ' ');
    return wire;
}

} // namespace

std::vector<MultisoundListEntry> receiveInstrumentMultisoundList(Dss1Protocol& protocol)
{
    System instrument;
    instrument.receiveMultisoundList(protocol);
    return instrument.multisoundList;
}

bool sendProgramsOnly(const System& system, Dss1Protocol& protocol, ProgressCallback progress, bool& wrote)
{
    wrote = false;
    for (std::size_t k = 0; k < system.programs.size(); ++k)
        if (const auto found = findByteMidiCannotCarry(system.programs[k], k))
            throw std::runtime_error(*found);

    // Progress totals: 10 list entries and 32 programs give 140 + 2560 = 2700 units.
    const auto listUnits = static_cast<std::uint32_t>(kListEntryUnits * system.multisoundList.size());
    const auto total = static_cast<std::uint32_t>(listUnits + kProgramUnits * system.programs.size());
    if (progress && !progress("Multisound list", 0, total, false))
        return false;
    protocol.sendTransferStart();
    const std::vector<MultisoundListEntry> held = receiveInstrumentMultisoundList(protocol);
    std::vector<MultisoundListEntry> ours;
    for (const auto& entry : system.multisoundList)
        ours.push_back(sentEntry(entry));
    // Order counts as well as content, since programs refer to multisounds by number.
    if (held != ours)
        throw std::runtime_error(kProgramsOnlyRefusedMessage);

    for (std::size_t k = 0; k < system.programs.size(); ++k) {
        const Program& program = system.programs[k];
        if (progress
            && !progress("Program: " + program.name, listUnits + kProgramUnits * static_cast<std::uint32_t>(k), total, false))
            return false;
        // Set before the write, so that a write that throws midway still counts as a change.
        wrote = true; // from here on the DSS-1 may hold a program of this System
        protocol.writeProgram(static_cast<std::uint8_t>(k), program.name, program.params);
    }
    protocol.selectFirstProgram();
    // The result is ignored here: everything has been sent, so nothing is left to cancel.
    if (progress)
        progress("Done", total, total, true);
    return true;
}
