// SPDX-License-Identifier: GPL-3.0-or-later
#include "RateChoice.h"

#include <algorithm>
#include <cstdio>

// A rate without an entry in needs does not fit. The words are compared as signed numbers, since a
// negative wordsFree would otherwise turn into a huge one.
bool ImportPlan::fitsAt(int rate) const
{
    const auto need = std::find_if(needs.begin(), needs.end(), [&](const RateNeed& n) { return n.rate == rate; });
    return need != needs.end() && static_cast<long long>(need->words) <= wordsFree;
}

std::optional<int> ImportPlan::choose(std::optional<int> requested, int enough) const
{
    // A requested rate that does not fit gives none; no other rate is put in its place.
    if (requested)
        return fitsAt(*requested) ? requested : std::nullopt;
    std::optional<int> lowestEnough, highest;
    for (const auto& need : needs) {
        if (!fitsAt(need.rate))
            continue;
        if (!highest || need.rate > *highest)
            highest = need.rate;
        // With enough at 30000 and every rate fitting, 32000 wins over 48000; if only 24000 and
        // 16000 fit, highest gives 24000.
        if (need.rate >= enough && (!lowestEnough || need.rate < *lowestEnough))
            lowestEnough = need.rate;
    }
    return lowestEnough ? lowestEnough : highest;
}

std::string ImportPlan::text() const
{
    std::string text;
    char line[96];
    for (const auto& need : needs) {
        std::snprintf(line, sizeof line, "  %5d Hz: %7llu words needed%s\n", need.rate, need.words,
                      static_cast<long long>(need.words) <= wordsFree ? "" : " (does not fit)");
        text += line;
    }
    // A negative wordsFree is shown as 0.
    std::snprintf(line, sizeof line, "  words free: %lld of 262144\n", std::max(0LL, wordsFree));
    return text + line;
}
