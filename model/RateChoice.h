// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// The sampling rate of a new multisound: the words it needs at each of the DSS-1's rates against
// the words its System has free.
struct RateNeed {
    int rate = 0;
    unsigned long long words = 0;
};

struct ImportPlan {
    std::vector<RateNeed> needs; // highest rate first
    long long wordsFree = 0;     // in the System beside the new multisound

    bool fitsAt(int rate) const;
    // The requested rate when it fits; without a request, the lowest rate that fits and is at
    // least `enough` (the rate that keeps the sounds' bandwidth), else the highest that fits. None
    // when nothing (or not the requested rate) fits.
    std::optional<int> choose(std::optional<int> requested, int enough = 48000) const;
    // The plan as the user reads it: one line per rate with the words needed, then the words free.
    std::string text() const;
};
