// SPDX-License-Identifier: GPL-3.0-or-later
#include "Chunk.h"

#include "LittleEndian.h"

#include <ostream>

std::string fourCharacterCode(const std::string& name)
{
    // "LISTING" becomes "LIST", "ab" becomes "ab" and two spaces, and an empty name gives four
    // spaces.
    std::string code = name.substr(0, 4);
    code.resize(4, ' ');
    return code;
}

Chunk::Chunk(const std::string& identifier) : id(fourCharacterCode(identifier)) {}

void Chunk::writeHeader(std::ostream& out) const
{
    littleEndian::putText(out, id, 4);
    // The size field leaves out the identifier and itself, 4 bytes each. It is written before the
    // content, so totalSize must match exactly what write emits.
    littleEndian::put32(out, totalSize() - 8);
}

ChunkList::ChunkList(const std::string& identifier, const std::string& type)
    : Chunk(identifier), listType(fourCharacterCode(type))
{
}

void ChunkList::add(std::unique_ptr<Chunk> chunk)
{
    // The list takes ownership. A null chunk must not be added, as totalSize and write dereference
    // every child.
    children.push_back(std::move(chunk));
}

std::uint32_t ChunkList::totalSize() const
{
    // 8 bytes of header plus 4 of list type, so an empty list is 12 bytes with a size field of 4.
    std::uint32_t size = 12;
    for (const auto& child : children)
        size += child->totalSize();
    return size;
}

void ChunkList::write(std::ostream& out) const
{
    writeHeader(out);
    littleEndian::putText(out, listType, 4);
    for (const auto& child : children)
        child->write(out);
}

ChunkString::ChunkString(const std::string& identifier, std::string value) : Chunk(identifier), text(std::move(value)) {}

std::uint32_t ChunkString::totalSize() const
{
    const auto length = static_cast<std::uint32_t>(text.size());
    // A length of 4 gives 8 + 4 + 1 + 1 = 14, a length of 5 gives 8 + 5 + 1 = 14. The parity test
    // in write must stay the same as this one.
    return 8 + length + 1 + (length % 2 == 0 ? 1 : 0);
}

void ChunkString::write(std::ostream& out) const
{
    writeHeader(out);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\0');
    if (text.size() % 2 == 0)
        out.put('\0');
}

Chunk_ifil::Chunk_ifil(std::uint16_t majorVersion, std::uint16_t minorVersion)
    : Chunk("ifil"), major(majorVersion), minor(minorVersion)
{
}

std::uint32_t Chunk_ifil::totalSize() const
{
    return 12;
}

void Chunk_ifil::write(std::ostream& out) const
{
    writeHeader(out);
    littleEndian::put16(out, major);
    littleEndian::put16(out, minor);
}
