// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// A RIFF file as a tree of chunks. Every chunk knows the bytes it will occupy (its 8-byte header
// included) before anything is written, so a file goes out front to back in one pass, no seeking.
class Chunk {
public:
    std::string id; // exactly four characters

    explicit Chunk(const std::string& identifier);
    virtual ~Chunk() = default;
    virtual std::uint32_t totalSize() const = 0;
    virtual void write(std::ostream& out) const = 0;

protected:
    // The identifier and the size field (totalSize - 8).
    void writeHeader(std::ostream& out) const;
};

// First four characters of a name, padded with spaces when shorter.
std::string fourCharacterCode(const std::string& name);

class ChunkList : public Chunk {
public:
    std::string listType; // exactly four characters
    std::vector<std::unique_ptr<Chunk>> children;

    ChunkList(const std::string& identifier, const std::string& type);
    void add(std::unique_ptr<Chunk> chunk);
    std::uint32_t totalSize() const override;
    void write(std::ostream& out) const override;
};

class ChunkRiffList : public ChunkList {
public:
    explicit ChunkRiffList(const std::string& type) : ChunkList("LIST", type) {}
};

class ChunkRiffRoot : public ChunkList {
public:
    explicit ChunkRiffRoot(const std::string& formType) : ChunkList("RIFF", formType) {}
};

class ChunkSFRoot : public ChunkRiffRoot {
public:
    ChunkSFRoot() : ChunkRiffRoot("sfbk") {}
};

class ChunkSFInfo : public ChunkRiffList {
public:
    ChunkSFInfo() : ChunkRiffList("INFO") {}
};

class ChunkSFsdta : public ChunkRiffList {
public:
    ChunkSFsdta() : ChunkRiffList("sdta") {}
};

class ChunkSFpdta : public ChunkRiffList {
public:
    ChunkSFpdta() : ChunkRiffList("pdta") {}
};

// A zero-terminated text, padded with a second zero byte to an even length when needed.
class ChunkString : public Chunk {
public:
    std::string text;

    ChunkString(const std::string& identifier, std::string value);
    std::uint32_t totalSize() const override;
    void write(std::ostream& out) const override;
};

class Chunk_ifil : public Chunk {
public:
    std::uint16_t major;
    std::uint16_t minor;

    Chunk_ifil(std::uint16_t majorVersion, std::uint16_t minorVersion);
    std::uint32_t totalSize() const override;
    void write(std::ostream& out) const override;
};
