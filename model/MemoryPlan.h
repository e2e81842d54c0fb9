// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <string>
#include <vector>

class Disk;

// How a System fills the instrument's sample memory: per multisound of its list the words it
// takes, in list order. A plain value; `free` is negative when the System does not fit.
struct MemoryPlanEntry {
    std::string name; // all 8 characters
    unsigned words = 0;

    bool operator==(const MemoryPlanEntry&) const = default;
};

struct MemoryPlan {
    static constexpr unsigned kCapacity = kMaxSystemWords;

    std::vector<MemoryPlanEntry> multisounds;

    unsigned used() const;
    long long free() const { return static_cast<long long>(kCapacity) - used(); }
    bool fits() const { return used() <= kCapacity; }
    // A share of the instrument's 0x40000 words, from 0 to 1 (more when it does not fit).
    static double share(unsigned words) { return static_cast<double>(words) / kCapacity; }

    bool operator==(const MemoryPlan&) const = default;
};

// The words of each list entry are those of the multisound itself (what a Send writes), or the
// list entry's length when the multisound is missing.
MemoryPlan memoryPlan(const SystemImage& image);
MemoryPlan memoryPlan(const System& system, const Disk& disk);
