// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

// Signed 16-bit samples, two bytes each, in one write.
inline void putSamples16(std::ostream& out, const std::vector<std::int16_t>& samples)
{
    std::string bytes(2 * samples.size(), '\0');
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const auto value = static_cast<std::uint16_t>(samples[k]);
        bytes[2 * k] = static_cast<char>(value & 0xFF);
        bytes[2 * k + 1] = static_cast<char>(value >> 8);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace littleEndian
