#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// RIFF files are little-endian whatever the host is: numbers are written byte by byte.
namespace littleEndian {

inline void put16(std::ostream& out, std::uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

inline void put32(std::ostream& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

// A four-character identifier, or a fixed-width name field filled up with zero bytes.
inline void putText(std::ostream& out, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.put(i < text.size() ? text[i] : '\0');
}

} // namespace littleEndian
