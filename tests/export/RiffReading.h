// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A RIFF reader of the test's own: every chunk of a file with its path ("RIFF/LIST:pdta/shdr"),
// checking on the way that each list's size field is the sum of its children's sizes plus 4.
struct RiffChunk {
    // A list's own path ends in a slash after its type, as in "RIFF:sfbk/LIST:pdta/"; a plain
    // chunk's path ends in its id.
    std::string path;
    std::string id;
    std::string body; // for a list: everything after the list type
};

// Little-endian. Going through unsigned char keeps a byte of 0x80 or more from being sign-extended
// over the others, and at() throws std::out_of_range past the end.
inline std::uint32_t le32At(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(at))) | static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(at + 1))) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(at + 2))) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(at + 3))) << 24;
}

inline std::uint16_t le16At(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) | static_cast<unsigned char>(b.at(at + 1)) << 8);
}

// Appends each list before its children, calling itself for the bytes after the list type, so out
// holds the chunks in file order.
inline void readRiffChunks(const std::string& bytes, std::size_t begin, std::size_t end, const std::string& parent,
                           std::vector<RiffChunk>& out)
{
    std::size_t at = begin;
    while (at < end) {
        if (end - at < 8)
            throw std::runtime_error("truncated chunk header in " + parent);
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le32At(bytes, at + 4);
        // An odd size is refused, so the step to the next chunk never has a pad byte to skip.
        if (size % 2 != 0 || at + 8 + size > end)
            throw std::runtime_error("bad size of " + id + " in " + parent);
        if (id == "RIFF" || id == "LIST") {
            const std::string path = parent + id + ":" + bytes.substr(at + 8, 4) + "/";
            out.push_back({path, id, bytes.substr(at + 12, size - 4)});
            readRiffChunks(bytes, at + 12, at + 8 + size, path, out);
        } else {
            out.push_back({parent + id, id, bytes.substr(at + 8, size)});
        }
        at += 8 + size;
    }
    // The size check above keeps a chunk inside its parent, so this fires only when begin already
    // lies past end: a list whose size of 0 or 2 has no room for its type.
    if (at != end)
        throw std::runtime_error("children overrun " + parent);
}

inline std::vector<RiffChunk> readRiff(const std::string& bytes)
{
    std::vector<RiffChunk> chunks;
    readRiffChunks(bytes, 0, bytes.size(), "", chunks);
    // An empty input stops at the first condition, before its size is read. A second top-level
    // chunk fails the last one.
    if (chunks.size() < 1 || chunks[0].id != "RIFF" || le32At(bytes, 4) + 8 != bytes.size())
        throw std::runtime_error("not one RIFF chunk filling the file");
    return chunks;
}

// The reference points into the vector, so a caller passing a temporary must copy the body within
// the same expression. The first match wins.
inline const RiffChunk& findChunk(const std::vector<RiffChunk>& chunks, const std::string& path)
{
    for (const auto& c : chunks)
        if (c.path == path)
            return c;
    throw std::runtime_error("no chunk " + path);
}
