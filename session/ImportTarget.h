// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"

#include <cstdint>
#include <optional>
#include <string>

// Where an import of audio (WAV files, a SoundFont preset, an SFZ file) puts its new multisound:
// an existing System, or a new one made when the multisound is added. Everything that can refuse
// the import without reading its files is checked when the target is made, so that neither face
// chooses, reads or decodes files that a full System would then refuse.
class ImportTarget {
public:
    // row: the System the multisound joins (it must exist); none: a new System named
    // newSystemName. Throws std::runtime_error with the user's text when the System holds 16
    // multisounds already, as many as the DSS-1 holds.
    ImportTarget(const Disk& disk, std::optional<unsigned> row, const std::string& newSystemName);

    // The System as it is now (an empty one of the new name when it is yet to be made).
    const System& system() const { return system_; }
    const std::optional<unsigned>& row() const { return row_; }
    // Throws std::runtime_error when the System already lists a multisound of that name.
    void checkName(const std::string& name) const;
    // Words left beside the System in the instrument's memory.
    long long wordsFree(const Disk& disk) const;
    // The new multisound's number: its position at the end of the list.
    std::uint8_t nextNumber() const { return static_cast<std::uint8_t>(system_.multisoundList.size()); }
    // Adds the multisound to the System's list and to the pool (the Disk's own checks apply);
    // returns the System's row.
    unsigned add(Disk& disk, const Multisound& multisound) const;

private:
    std::optional<unsigned> row_;
    System system_;
};
