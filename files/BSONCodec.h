// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Byte-level helpers shared by the BSON writers and readers. A damaged file gets one message,
// "Bad BSON data." (badData); the reading itself is BSONDocumentReader's.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bson {

[[noreturn]] void badData();

void writeInt32(std::vector<std::uint8_t>& out, std::int32_t value);
void writeCString(std::vector<std::uint8_t>& out, const std::string& text);
// The int32 that BSON puts in front of a string or a byte run; BSON lengths are 32-bit.
std::int32_t lengthField(std::size_t length);

} // namespace bson
