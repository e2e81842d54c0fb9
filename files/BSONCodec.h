#pragma once

// Byte-level helpers shared by the BSON element and document code. Every read checks the
// buffer's end first and fails with "Bad BSON data.", the one message a damaged file gets.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bson {

[[noreturn]] void badData();

// Offset + count within the buffer, without overflowing.
inline bool fits(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count)
{
    return offset <= buffer.size() && count <= buffer.size() - offset;
}

std::int32_t readInt32(std::span<const std::uint8_t> buffer, std::size_t offset);
// The 0x00-terminated text at offset; *end is set to the offset after the terminator.
std::string readCString(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t* end);

void writeInt32(std::vector<std::uint8_t>& out, std::int32_t value);
void writeCString(std::vector<std::uint8_t>& out, const std::string& text);
// The int32 that BSON puts in front of a string or a byte run; BSON lengths are 32-bit.
std::int32_t lengthField(std::size_t length);

} // namespace bson
