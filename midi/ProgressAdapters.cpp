// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressAdapters.h"

// Wraps a progress callback so that the counts of one step read as a position in the whole
// transfer. The wrappers pass done as false, so the end of a step does not look like the end of
// the transfer, and they return the callback's answer unchanged. What they capture is read anew at
// each call, so later changes show.
ProgressCallback offsetProgress(const ProgressCallback& callback, const std::uint32_t& base, const std::uint32_t& total)
{
    if (!callback)
        return {};
    return [&callback, &base, &total](std::string message, std::uint32_t current, std::uint32_t, bool) {
        return callback(std::move(message), base + current, total, false);
    };
}

ProgressCallback accumulatingProgress(const ProgressCallback& callback, const std::uint32_t& base,
                                      std::uint32_t& acc, const std::uint32_t& total)
{
    if (!callback)
        return {};
    return [&callback, &base, &acc, &total](std::string message, std::uint32_t current, std::uint32_t stepTotal,
                                            bool done) {
        const bool goOn = callback(std::move(message), base + acc + current, total, false);
        // Added after the report, whose current already counts this step: with base 100 and a
        // first step of 4000 units, its final call at 4000 reports 4100, and so does the next
        // step's call at 0.
        if (done)
            acc += stepTotal;
        return goOn;
    };
}

namespace {

std::uint32_t listedBytes(const System& system)
{
    std::uint32_t words = 0;
    for (const auto& entry : system.multisoundList)
        words += static_cast<std::uint32_t>(entry.length);
    return 2 * words;
}

} // namespace

ProgressCallback listEstimateProgress(const System& image, const ProgressCallback& callback)
{
    if (!callback)
        return {};
    return [&image, &callback](std::string message, std::uint32_t current, std::uint32_t total, bool) {
        const std::uint32_t bytes = listedBytes(image);
        const std::uint32_t estimate = bytes > 0 ? bytes : 2 * kMaxSystemWords;
        return callback(std::move(message), current, total + estimate, false);
    };
}

std::uint32_t totalTransferUnits(const System& system)
{
    return static_cast<std::uint32_t>(system.transferSize()) + listedBytes(system);
}
