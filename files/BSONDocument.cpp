// SPDX-License-Identifier: GPL-3.0-or-later
#include "BSONDocument.h"

#include "BSONCodec.h"
#include "BSONElement.h"

#include <ostream>

// Builds, searches and encodes BSON documents held as an ordered list of owned elements. The add
// methods wrap a value in the matching element class and pass it to append, which also links
// neighbours. Encoding recurses: the document frames its elements with a size and a terminator,
// and each element writes itself into the same buffer. Copies are deep, through clone, while moves
// hand over the elements.
BSONDocument::BSONDocument(const BSONDocument& other)
{
    elements.reserve(other.elements.size());
    for (const auto& element : other.elements)
        elements.push_back(element->clone());
}

BSONDocument& BSONDocument::operator=(const BSONDocument& other)
{
    if (this != &other) {
        // The copy is complete before the old elements go. If cloning throws, this document is
        // unchanged, and assigning from a document nested in one of its own elements works too.
        BSONDocument copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Defaulted here and not in the header, where BSONElement is only declared: destroying the
// unique_ptr elements needs the complete type.
BSONDocument::BSONDocument() = default;
BSONDocument::BSONDocument(BSONDocument&&) noexcept = default;
BSONDocument& BSONDocument::operator=(BSONDocument&&) noexcept = default;
BSONDocument::~BSONDocument() = default;

void BSONDocument::append(std::unique_ptr<BSONElement> element)
{
    // The link is a plain pointer to the element itself, not to its slot in the vector, so it
    // stays valid when the vector grows.
    if (!elements.empty())
        elements.back()->next = element.get();
    elements.push_back(std::move(element));
}

void BSONDocument::addString(const std::string& key, const std::string& value)
{
    append(std::make_unique<BSONElementString>(key, value));
}

void BSONDocument::addInt32(const std::string& key, std::int32_t value)
{
    append(std::make_unique<BSONElementInt32>(key, value));
}

void BSONDocument::addBinary(const std::string& key, const std::vector<std::uint8_t>& value)
{
    append(std::make_unique<BSONElementBinary>(key, value));
}

void BSONDocument::addBinary(const std::string& key, std::vector<std::uint8_t>&& value)
{
    append(std::make_unique<BSONElementBinary>(key, std::move(value)));
}

void BSONDocument::addDocument(const std::string& key, const BSONDocument& document)
{
    append(std::make_unique<BSONElementDocument>(key, document));
}

void BSONDocument::addDocument(const std::string& key, BSONDocument&& document)
{
    append(std::make_unique<BSONElementDocument>(key, std::move(document)));
}

void BSONDocument::addArray(const std::string& key, const BSONDocument& document)
{
    append(std::make_unique<BSONElementArray>(key, document));
}

void BSONDocument::addArray(const std::string& key, BSONDocument&& document)
{
    append(std::make_unique<BSONElementArray>(key, std::move(document)));
}

// BSON arrays are documents whose keys are decimal positions, so index 12 is stored under "12".
// The index is not checked against the elements already present.
void BSONDocument::addIndexedDocument(int index, const BSONDocument& document)
{
    addDocument(std::to_string(index), document);
}

void BSONDocument::addIndexedDocument(int index, BSONDocument&& document)
{
    addDocument(std::to_string(index), std::move(document));
}

const BSONElement* BSONDocument::find(const std::string& key) const
{
    for (const auto& element : elements)
        if (element->key() == key)
            return element.get();
    return nullptr;
}

BSONElement* BSONDocument::find(const std::string& key)
{
    // Casting away const is allowed here because this overload runs only on a non-const document.
    return const_cast<BSONElement*>(static_cast<const BSONDocument&>(*this).find(key));
}

// Goes by key, not by position: item(2) returns the first element whose key is "2", wherever it
// stands, and null when there is none.
const BSONElement* BSONDocument::item(int index) const
{
    return find(std::to_string(index));
}

void BSONDocument::writeTo(std::vector<std::uint8_t>& out) const
{
    // The elements go straight into the output behind a placeholder for the size, which is
    // filled in once they are written: one buffer for all nesting levels, no copy per level.
    const std::size_t start = out.size();
    bson::writeInt32(out, 0);
    for (const auto& element : elements)
        element->writeTo(out);
    out.push_back(0);
    // The size counts its own four bytes and the terminator, so an empty document is 05 00 00 00
    // 00. Measuring from start leaves out what an enclosing document has already written. If the
    // length exceeds an int32 this throws, with the bytes appended so far still in out.
    const auto size = static_cast<std::uint32_t>(bson::lengthField(out.size() - start));
    for (int i = 0; i < 4; ++i)
        out[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
}

std::size_t BSONDocument::encodedSize() const
{
    std::size_t size = 5; // the size field and the terminator
    for (const auto& element : elements)
        size += element->encodedSize();
    return size;
}

// Encodes in memory first, since the size in front is known only at the end. A document that is
// too large therefore throws before the stream receives a byte.
void BSONDocument::writeTo(std::ostream& out) const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(encodedSize());
    writeTo(bytes);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
