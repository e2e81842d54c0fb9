#include "BSONCodec.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace bson {

void badData()
{
    throw std::runtime_error("Bad BSON data.");
}

std::int32_t readInt32(std::span<const std::uint8_t> buffer, std::size_t offset)
{
    if (!fits(buffer, offset, 4))
        badData();
    const std::uint32_t v = static_cast<std::uint32_t>(buffer[offset]) | static_cast<std::uint32_t>(buffer[offset + 1]) << 8
                          | static_cast<std::uint32_t>(buffer[offset + 2]) << 16 | static_cast<std::uint32_t>(buffer[offset + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

std::string readCString(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t* end)
{
    if (offset >= buffer.size())
        badData();
    const void* terminator = std::memchr(buffer.data() + offset, 0, buffer.size() - offset);
    if (terminator == nullptr)
        badData();
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(terminator) - (buffer.data() + offset));
    *end = offset + length + 1;
    return std::string(reinterpret_cast<const char*>(buffer.data() + offset), length);
}

void writeInt32(std::vector<std::uint8_t>& out, std::int32_t value)
{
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
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("The data is too large for a Disk file.");
    return static_cast<std::int32_t>(length);
}

} // namespace bson
