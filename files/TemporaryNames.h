// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The name of the safe-output service's temporary file beside a target of that name, from a
// random draw (isTemporaryNameFor, in SafeOutput.h, recognises it).
namespace safeoutput {
std::string temporaryName(const std::string& targetName, std::uint64_t random);
} // namespace safeoutput
