// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskComposition.h"
#include "DiskEdit.h"

#include <memory>
#include <optional>
#include <string>

// One change of a Disk as both faces make it: tabrel-cli applies it through its DiskSession
// (DiskSession::apply) and saves, the app hands it to its undo manager under its description.
// Each function below checks its arguments against the Disk when it makes the operation (a System
// row that is not there, a program number outside 1-32, a name that must be one of the System's
// list and is not) and throws std::runtime_error with the user's text; what depends on the whole Disk (the
// DSS-1's limits, a name taken in the pool) is checked by the change itself before it changes
// anything, so that a change that throws leaves the Disk as it was. Systems and programs are
// given by position (0-based). An operation is applied to the Disk it was made for, as it was
// when it was made.
struct DiskOperation {
    std::string description; // as the app's Edit menu names it: "Undo " + description
    DiskEdit::Change change;

    // The multisound that System `from` lists under that name joins the list of System `to`.
    static DiskOperation copyMultisound(const Disk& disk, unsigned from, unsigned to, const std::string& name);
    // The multisound leaves the System's list (refused while a program plays it); the pool drops
    // it when no System lists it any more.
    static DiskOperation removeMultisound(const Disk& disk, unsigned system, const std::string& name);
    // Program `program` of System `from` becomes program `target` of System `to`, with the
    // multisounds it plays.
    static DiskOperation copyProgram(const Disk& disk, unsigned from, unsigned program, unsigned to, unsigned target);
    // The program's oscillators play the multisound of that name (the System's, or the pool's,
    // which then joins the list).
    static DiskOperation assignMultisound(const Disk& disk, unsigned system, unsigned program, const std::string& name,
                                          Oscillators oscillators);
    // A new multisound at the end of a System's list (a new System named newSystemName when row is
    // none) and in the pool: what an import adds (AudioImport::add).
    static DiskOperation addMultisound(const Disk& disk, std::optional<unsigned> row, const std::string& newSystemName,
                                       const Multisound& multisound);

    // What an add of collections (addSources) did to `copy`, a working copy of the Disk made for it
    // (workingCopy) while the Disk stayed as it was: the Systems it added at the end and the pool
    // multisounds they brought join the Disk: "Add to Disk".
    static DiskOperation addedInCopy(const Disk& disk, std::shared_ptr<Disk> copy);

    // A System received from the DSS-1 joins the Disk at its end, named `name` or, without one,
    // "New System N" by the first free number; the multisounds the pool lacks come with it. Refused,
    // by the change, when the pool holds a different multisound under one of its names.
    static DiskOperation addReceived(const Disk& disk, SystemImage image, const std::optional<std::string>& name);

    // The Disk's new name.
    static DiskOperation renameDisk(const Disk& disk, const std::string& newName);
    // The System's new name.
    static DiskOperation renameSystem(const Disk& disk, unsigned row, const std::string& newName);
    // The System leaves the Disk with the pool multisounds no other System lists, even when an
    // earlier System bears its name.
    static DiskOperation removeSystem(const Disk& disk, unsigned row);
    // The System changes places with its neighbour above (to = row - 1) or below (to = row + 1).
    static DiskOperation moveSystem(const Disk& disk, unsigned row, unsigned to);
};
