// SPDX-License-Identifier: GPL-3.0-or-later
#include "BSONCodec.h"

#include <limits>
#include <stdexcept>

namespace bson {

// Supplies the primitives for BSON output, appending to a byte vector, along with the shared
// exception for malformed input.
void badData()
{
    throw std::runtime_error("Bad BSON data.");
}

void writeInt32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    // Shifting the unsigned copy keeps negative values well defined. The low byte goes first:
    // 0x01020304 becomes 04 03 02 01, and -1 four FF bytes.
    const auto v = static_cast<std::uint32_t>(value);
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 24));
}

void writeCString(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::int32_t lengthField(std::size_t length)
{
    // Checked before the cast, which would otherwise turn 2147483648 into a negative length.
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("The data is too large for a Disk file.");
    return static_cast<std::int32_t>(length);
}

} // namespace bson
