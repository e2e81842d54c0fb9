// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

class BSONElement;
class BSONDocumentReader;

// An in-memory BSON document: its elements in document order. Keys need not be unique;
// look-ups take the first match.
class BSONDocument {
public:
    std::vector<std::unique_ptr<BSONElement>> elements;

    BSONDocument();
    // Clones every element in order; the clones are not linked through next.
    BSONDocument(const BSONDocument& other);
    BSONDocument& operator=(const BSONDocument& other);
    BSONDocument(BSONDocument&&) noexcept;
    BSONDocument& operator=(BSONDocument&&) noexcept;
    virtual ~BSONDocument();

    void addString(const std::string& key, const std::string& value);
    void addInt32(const std::string& key, std::int32_t value);
    void addBinary(const std::string& key, const std::vector<std::uint8_t>& value);
    void addBinary(const std::string& key, std::vector<std::uint8_t>&& value);
    void addDocument(const std::string& key, const BSONDocument& document);
    void addDocument(const std::string& key, BSONDocument&& document);
    void addArray(const std::string& key, const BSONDocument& document);
    void addArray(const std::string& key, BSONDocument&& document);
    void addIndexedDocument(int index, const BSONDocument& document);
    void addIndexedDocument(int index, BSONDocument&& document);

    // The first element with exactly this key, or null.
    const BSONElement* find(const std::string& key) const;
    BSONElement* find(const std::string& key);
    // find of the index in decimal.
    const BSONElement* item(int index) const;

    // Appends the document's encoding.
    void writeTo(std::vector<std::uint8_t>& out) const;
    void writeTo(std::ostream& out) const;
    // The number of bytes writeTo appends.
    std::size_t encodedSize() const;

    // Appends the elements of the document that starts at offset and returns the offset after
    // its terminating 0x00. Throws std::runtime_error "Bad BSON data." on an unsupported type,
    // on anything that runs past the buffer and on nesting too deep (BSONDocumentReader).
    std::size_t readFrom(std::span<const std::uint8_t> buffer, std::size_t offset, unsigned depth = 0);
    // Appends the elements the reader has still to give.
    void readFrom(BSONDocumentReader& reader);

private:
    void append(std::unique_ptr<BSONElement> element);
};

// Type test of an element: the element as that class, or null when it is absent or of another
// type (a mistyped element counts as absent).
template <class T> const T* bsonAs(const BSONElement* element)
{
    return dynamic_cast<const T*>(element);
}
template <class T> T* bsonAs(BSONElement* element)
{
    return dynamic_cast<T*>(element);
}
