// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <cstddef>
#include <string>

class Disk;

// What the DSS-1 holds at once: at most 16 multisounds of at most 16 sounds each, and 0x40000
// sample words in all (kMaxSystemWords).
constexpr std::size_t kMaxMultisoundsPerSystem = 16;
constexpr std::size_t kMaxSoundsPerMultisound = 16;

// Words left in the instrument's memory beside the System (negative when it does not fit), by its
// memory plan.
long long systemWordsFree(const System& system, const Disk& disk);

// Throws std::runtime_error naming the System and the limit when the System (as it would be
// after a change) holds more than the DSS-1 can. `incoming`, when given, is the multisound of its
// name that is about to join the pool.
void checkSystemLimits(const System& system, const Disk& disk, const Multisound* incoming = nullptr);
