// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding into the document tree, on the codec's one reader.
#include "BSONDocument.h"

#include "BSONDocumentReader.h"
#include "BSONElement.h"

// Builds the document tree by pulling elements from a BSONDocumentReader, which does the format
// checks and keeps the position. The loop here maps each type byte to an element class and appends
// the elements in the order they are read; embedded documents and arrays recurse through a child
// reader. The buffer overloads wrap the bytes in a SpanSource and return the offset just after
// what they read, while the elements' own readFrom methods share one helper for an element
// standing alone.
void BSONDocument::readFrom(BSONDocumentReader& reader)
{
    while (reader.next()) {
        switch (reader.type()) {
        case BSONElementString::kType: append(std::make_unique<BSONElementString>(reader.key(), reader.readString())); break;
        case BSONElementInt32::kType: append(std::make_unique<BSONElementInt32>(reader.key(), reader.readInt32())); break;
        case BSONElementBinary::kType: {
            auto element = std::make_unique<BSONElementBinary>(reader.key(), std::vector<std::uint8_t>());
            // Filled in place, so the bytes go from the source into the element's own vector with
            // no second buffer.
            reader.readBinary(element->value);
            append(std::move(element));
            break;
        }
        case BSONElementDocument::kType: {
            auto element = std::make_unique<BSONElementDocument>(reader.key(), BSONDocument());
            // The child reader runs one level deeper, which is what bounds this recursion;
            // afterwards the outer reader stands just past the embedded document.
            reader.readDocument([&](BSONDocumentReader& inner) { element->value.readFrom(inner); });
            append(std::move(element));
            break;
        }
        default: { // the reader lets through only the five supported types
            auto element = std::make_unique<BSONElementArray>(reader.key(), BSONDocument());
            reader.readDocument([&](BSONDocumentReader& inner) { element->value.readFrom(inner); });
            append(std::move(element));
            break;
        }
        }
    }
}

std::size_t BSONDocument::readFrom(std::span<const std::uint8_t> buffer, std::size_t offset, unsigned depth)
{
    SpanSource source(buffer);
    BSONDocumentReader reader(source, offset, depth);
    readFrom(reader);
    // Valid as the end because the loop above stops only once next() has returned false.
    return reader.end();
}

namespace {

// One element standing alone in the buffer: as if in a document that ends with the buffer.
template <class Read> std::size_t readOneElement(BSONBytes buffer, std::size_t offset, unsigned depth, std::string& key, Read read)
{
    SpanSource source(buffer);
    BSONDocumentReader reader(BSONDocumentReader::OneElement{}, source, offset, depth, buffer.size());
    // The result can be ignored: in this mode a 0x00 type byte is bad data, not a terminator, so a
    // first call that returns has found an element.
    reader.next();
    key = reader.key();
    read(reader);
    // Finds no second element and marks the reader finished, as end() requires. An int32 with key
    // "a" at offset 0 has its value at 3, so 7 is returned.
    reader.next();
    return reader.end();
}

} // namespace

std::size_t BSONElementString::readFrom(BSONBytes buffer, std::size_t offset, unsigned depth)
{
    return readOneElement(buffer, offset, depth, elementKey, [&](BSONDocumentReader& r) { value = r.readString(); });
}

std::size_t BSONElementInt32::readFrom(BSONBytes buffer, std::size_t offset, unsigned depth)
{
    return readOneElement(buffer, offset, depth, elementKey, [&](BSONDocumentReader& r) { value = r.readInt32(); });
}

std::size_t BSONElementBinary::readFrom(BSONBytes buffer, std::size_t offset, unsigned depth)
{
    return readOneElement(buffer, offset, depth, elementKey, [&](BSONDocumentReader& r) { r.readBinary(value); });
}

std::size_t BSONElementDocument::readFrom(BSONBytes buffer, std::size_t offset, unsigned depth)
{
    return readOneElement(buffer, offset, depth, elementKey,
                          [&](BSONDocumentReader& r) { r.readDocument([&](BSONDocumentReader& inner) { value.readFrom(inner); }); });
}

std::size_t BSONElementArray::readFrom(BSONBytes buffer, std::size_t offset, unsigned depth)
{
    return readOneElement(buffer, offset, depth, elementKey,
                          [&](BSONDocumentReader& r) { r.readDocument([&](BSONDocumentReader& inner) { value.readFrom(inner); }); });
}
