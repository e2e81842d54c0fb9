// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BSONDocument.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

using BSONBytes = std::span<const std::uint8_t>;

// One typed element of a BSON document. Only the five types the Disk file uses exist; the
// decoder refuses every other type byte.
class BSONElement {
public:
    // The element after this one in the same document; not owned. Null for the last element,
    // for a clone and for an element not yet added to a document.
    BSONElement* next = nullptr;

    virtual ~BSONElement() = default;
    virtual std::unique_ptr<BSONElement> clone() const = 0;
    // Appends type byte, key, 0x00 and the value.
    virtual void writeTo(std::vector<std::uint8_t>& out) const = 0;
    // Reads key and value from the element whose type byte is at offset; returns the offset just
    // after it. depth counts the documents around this one, so nesting stays bounded.
    virtual std::size_t readFrom(BSONBytes buffer, std::size_t offset, unsigned depth = 0) = 0;
    virtual std::string key() const = 0;
    // The number of bytes writeTo appends, so that a writer can size its buffer once.
    virtual std::size_t encodedSize() const = 0;

protected:
    BSONElement() = default;
    BSONElement(const BSONElement&) = default;
    BSONElement& operator=(const BSONElement&) = default;
};

class BSONElementString : public BSONElement {
public:
    static constexpr std::uint8_t kType = 0x02;
    std::string elementKey;
    std::string value;

    BSONElementString() = default;
    BSONElementString(std::string k, std::string v) : elementKey(std::move(k)), value(std::move(v)) {}
    std::unique_ptr<BSONElement> clone() const override;
    void writeTo(std::vector<std::uint8_t>& out) const override;
    std::size_t readFrom(BSONBytes buffer, std::size_t offset, unsigned depth = 0) override;
    std::string key() const override { return elementKey; }
    std::size_t encodedSize() const override;
};

class BSONElementInt32 : public BSONElement {
public:
    static constexpr std::uint8_t kType = 0x10;
    std::string elementKey;
    std::int32_t value = 0;

    BSONElementInt32() = default;
    BSONElementInt32(std::string k, std::int32_t v) : elementKey(std::move(k)), value(v) {}
    std::unique_ptr<BSONElement> clone() const override;
    void writeTo(std::vector<std::uint8_t>& out) const override;
    std::size_t readFrom(BSONBytes buffer, std::size_t offset, unsigned depth = 0) override;
    std::string key() const override { return elementKey; }
    std::size_t encodedSize() const override;
};

class BSONElementBinary : public BSONElement {
public:
    static constexpr std::uint8_t kType = 0x05;
    // Written as the user-defined subtype; any subtype is accepted when reading.
    static constexpr std::uint8_t kSubtype = 0x80;
    std::string elementKey;
    std::vector<std::uint8_t> value;

    BSONElementBinary() = default;
    BSONElementBinary(std::string k, std::vector<std::uint8_t> v) : elementKey(std::move(k)), value(std::move(v)) {}
    std::unique_ptr<BSONElement> clone() const override;
    void writeTo(std::vector<std::uint8_t>& out) const override;
    std::size_t readFrom(BSONBytes buffer, std::size_t offset, unsigned depth = 0) override;
    std::string key() const override { return elementKey; }
    std::size_t encodedSize() const override;
};

class BSONElementDocument : public BSONElement {
public:
    static constexpr std::uint8_t kType = 0x03;
    std::string elementKey;
    BSONDocument value;

    BSONElementDocument() = default;
    BSONElementDocument(std::string k, BSONDocument v) : elementKey(std::move(k)), value(std::move(v)) {}
    std::unique_ptr<BSONElement> clone() const override;
    void writeTo(std::vector<std::uint8_t>& out) const override;
    std::size_t readFrom(BSONBytes buffer, std::size_t offset, unsigned depth = 0) override;
    std::string key() const override { return elementKey; }
    std::size_t encodedSize() const override;
};

// Same as an embedded document but for its type byte; its keys are "0", "1", ... as the model
// writes them.
class BSONElementArray : public BSONElement {
public:
    static constexpr std::uint8_t kType = 0x04;
    std::string elementKey;
    BSONDocument value;

    BSONElementArray() = default;
    BSONElementArray(std::string k, BSONDocument v) : elementKey(std::move(k)), value(std::move(v)) {}
    std::unique_ptr<BSONElement> clone() const override;
    void writeTo(std::vector<std::uint8_t>& out) const override;
    std::size_t readFrom(BSONBytes buffer, std::size_t offset, unsigned depth = 0) override;
    std::string key() const override { return elementKey; }
    std::size_t encodedSize() const override;
};
