#pragma once

#include "System.h"

#include <cstddef>
#include <string>

class Disk;

// What the DSS-1 holds at once: at most 16 multisounds of at most 16 sounds each, and 0x40000
// sample words in all (kMaxSystemWords).
constexpr std::size_t kMaxMultisoundsPerSystem = 16;
constexpr std::size_t kMaxSoundsPerMultisound = 16;

// The sample words a System's list takes: each multisound's own length, or its list entry's when
// the pool lacks it. `incoming`, when given, stands for the multisound of its name that is about
// to join the pool.
unsigned long long systemWords(const System& system, const Disk& disk, const Multisound* incoming = nullptr);

// Words left in the instrument's memory beside the System (negative when it does not fit).
long long systemWordsFree(const System& system, const Disk& disk);

// Throws std::runtime_error naming the System and the limit when the System (as it would be
// after a change; `incoming` as above) holds more than the DSS-1 can.
void checkSystemLimits(const System& system, const Disk& disk, const Multisound* incoming = nullptr);
