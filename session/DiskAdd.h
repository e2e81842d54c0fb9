// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"
#include "LoadReport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Adding whole collections to one Disk: every System of Disk files and DSS-1 floppy sets. Both
// faces call it (tabrel-cli add, the app's Add to Disk...); neither decides what is shared, what is
// renamed or which files a folder gives.

// A multisound kept under a new name: the Disk held a different multisound of its name.
struct MultisoundRenamed {
    std::string system;  // the System that lists it
    std::string oldName; // 8 characters each
    std::string newName;
};

// What one source brought in.
struct SourceAdded {
    std::string path;
    LoadReport report; // what its load could not carry over (a floppy set's rescue report)
    unsigned systems = 0;
    std::vector<MultisoundRenamed> renamed;

    // One line per rename: "FILE: the multisound "OLD" of the System NAME is kept as "NEW": the Disk
    // holds a different multisound named "OLD"." (names with all 8 characters).
    std::vector<std::string> renameLines() const;
};

// The files that SOURCE arguments stand for, in order, as find searches them (collectionFiles): a
// file is itself (whatever its name); a folder is searched recursively for Disk files (".dssdsk")
// and floppy system files (".DS1"), letter case ignored, in name order, links to folders not
// followed. In a folder, the Disk being added to (diskPath) and its own files (the temporary file
// of a save in progress) are passed over. A path that does not exist stays, so that its failure
// is reported where it falls.
std::vector<std::string> addSourceFiles(const std::vector<std::string>& sources, const std::string& diskPath);

// Whether path is the Disk file at diskPath (the same file, or the same path when it does not
// exist yet).
bool isSameDiskFile(const std::string& path, const std::string& diskPath);

// Adds a copy of the image's System at the end of the Disk. A multisound identical (name and
// data) to one of the pool is shared; a different one whose name is taken (in the pool, or in a
// System's list) is kept under a new unique 8-character name, the name cut to make room for "~2",
// "~3", ... (STRINGS1 becomes STRING~2), which the System's list follows. One renamed so before,
// by this add or an earlier one, with the same data is shared under that name. The programs play
// multisounds by list position, which a rename keeps, so they play the same sounds. Returns the
// renames; throws std::runtime_error (the Disk's own refusal) leaving the Disk unchanged.
std::vector<MultisoundRenamed> addSystemSharing(Disk& disk, SystemImage image);

// What an add of many sources did.
struct AddOutcome {
    unsigned sources = 0; // read and added
    unsigned systems = 0;
    bool failed = false;    // a source could not be read
    bool cancelled = false; // stopped before a source; the Disk keeps what was added before
};

// Adds every System of each file (addSourceFiles' list) to disk, the one whose file is diskPath:
// the command of both faces. beforeSource(i, total, path) comes before each file and stops the add
// when it returns false; warning(line) is told, as they arise, every line of the report: a
// source's load report (a floppy set's rescue report), its renames, a source that could not be
// read ("FILE: " and the reason, on one line), the Disk itself named as a source.
AddOutcome addSources(Disk& disk, const std::string& diskPath, const std::vector<std::string>& files,
                      const std::function<bool(std::size_t, std::size_t, const std::string&)>& beforeSource,
                      const std::function<void(const std::string&)>& warning);

// A copy of the Disk (its Systems and a copy of each pool multisound) for an add that runs on a
// thread of its own while the Disk is shown; DiskOperation::addedInCopy takes its result over.
std::shared_ptr<Disk> workingCopy(const Disk& disk);

// Every System of the Disk file or floppy set at path, in order. Throws std::runtime_error with
// the load's text when it cannot be read, before anything is added.
SourceAdded addSystemsFrom(Disk& disk, const std::string& path);
