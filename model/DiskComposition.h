// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"

#include <memory>
#include <optional>
#include <vector>
#include <string>

// Composing Systems from what a Disk holds. Each operation checks everything first and throws
// std::runtime_error with the user's text, leaving the Disk exactly as it was; when it succeeds it
// sets `modified`. Systems and programs are given by position (0-based); multisound names are the
// user's text, matched by matchMultisoundName.

// The System at that row; throws std::runtime_error with the user's text when the Disk has none there.
const System& systemAtRow(const Disk& disk, unsigned row);
// Throws std::runtime_error with the user's text unless program is one of the DSS-1's 32 (0-31).
void checkProgramNumber(unsigned program);

// The oscillators of a program whose multisound is chosen: bytes 60 and 61 of its block.
enum class Oscillators { One, Two, Both };

// Adds a new multisound at the end of the System's list (a new System named `newSystemName` when
// `systemIndex` is empty), and to the pool. Its number (params byte 0) becomes its list position.
// Refused when the pool holds a different multisound of its name (the Disk's own message), when
// the System lists one of its name already, or when the System would break the DSS-1's limits.
// Returns the System's position.
unsigned addNewMultisound(Disk& disk, std::optional<unsigned> systemIndex, const std::string& newSystemName,
                          const Multisound& multisound);

// The list of System `to` gains the multisound that System `from` lists under that name; the pool
// keeps its one copy.
void copyMultisound(Disk& disk, unsigned from, unsigned to, const std::string& name);

// Takes the multisound out of the System's list. Refused while one of the System's programs plays
// it (the message names them). Programs that play multisounds further down the list are
// renumbered to follow them; the pool drops the multisound when no System lists it any more, and
// it is handed back (empty when the pool keeps it), so that an undo can put it back.
std::vector<std::unique_ptr<Multisound>> removeMultisound(Disk& disk, unsigned system, const std::string& name);

// Program `program` of System `from` (name and block) becomes program `target` of System `to`.
// The multisounds it plays come along into `to`'s list when it lacks them, and bytes 60 and 61
// are renumbered to their positions there. A byte that points past `from`'s list plays nothing
// and is copied as it is.
void copyProgram(Disk& disk, unsigned from, unsigned program, unsigned to, unsigned target);

// The program's oscillators play the multisound: one of the System's list, or one of the pool,
// which then joins the list.
void assignMultisound(Disk& disk, unsigned system, unsigned program, const std::string& name, Oscillators oscillators);
