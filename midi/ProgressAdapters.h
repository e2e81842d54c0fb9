// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <cstdint>
#include <string>

// Each inner step of a transfer reports its own counts; these wrap the user's callback to map
// them into the whole transfer. They keep references: the captured values must outlive them.
// None is made for an empty callback: the empty callback is passed on instead.

// (message, base + current, total, false)
ProgressCallback offsetProgress(const ProgressCallback& callback, const std::uint32_t& base, const std::uint32_t& total);

// (message, base + acc + current, total, false); a step's final call (done) adds its total to acc.
ProgressCallback accumulatingProgress(const ProgressCallback& callback, const std::uint32_t& base,
                                      std::uint32_t& acc, const std::uint32_t& total);

// (message, current, total + E, false), E estimating the sample bytes from the image's list as it
// stands at the call: twice its words, or a full 0x40000-word memory while it is empty.
ProgressCallback listEstimateProgress(const System& image, const ProgressCallback& callback);

// Transfer units of the whole System: the list and programs plus 2 bytes per listed word.
std::uint32_t totalTransferUnits(const System& system);
