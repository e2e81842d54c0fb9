// SPDX-License-Identifier: GPL-3.0-or-later
#include "BSONElement.h"

#include "BSONCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// BSON keys cannot hold a 0x00 byte. The Disk file's keys are names written for readability
// only (the reader ignores them), and a name received from the instrument may hold one, so
// the key ends there rather than letting the rest of the name be read as the value.
void writeHeader(std::vector<std::uint8_t>& out, std::uint8_t type, const std::string& key)
{
    out.push_back(type);
    const std::size_t nul = key.find('\0');
    out.insert(out.end(), key.begin(), nul == std::string::npos ? key.end() : key.begin() + static_cast<std::ptrdiff_t>(nul));
    out.push_back(0);
}

// Type byte, the key as written (up to a 0x00 byte) and its terminator.
std::size_t headerSize(const std::string& key)
{
    return 2 + std::min(key.find('\0'), key.size());
}

} // namespace

std::size_t BSONElementString::encodedSize() const { return headerSize(elementKey) + 4 + value.size() + 1; }
std::size_t BSONElementInt32::encodedSize() const { return headerSize(elementKey) + 4; }
std::size_t BSONElementBinary::encodedSize() const { return headerSize(elementKey) + 5 + value.size(); }
std::size_t BSONElementDocument::encodedSize() const { return headerSize(elementKey) + value.encodedSize(); }
std::size_t BSONElementArray::encodedSize() const { return headerSize(elementKey) + value.encodedSize(); }

std::unique_ptr<BSONElement> BSONElementString::clone() const
{
    return std::make_unique<BSONElementString>(elementKey, value);
}

void BSONElementString::writeTo(std::vector<std::uint8_t>& out) const
{
    writeHeader(out, kType, elementKey);
    bson::writeInt32(out, bson::lengthField(value.size() + 1));
    bson::writeCString(out, value);
}

std::unique_ptr<BSONElement> BSONElementInt32::clone() const
{
    return std::make_unique<BSONElementInt32>(elementKey, value);
}

void BSONElementInt32::writeTo(std::vector<std::uint8_t>& out) const
{
    writeHeader(out, kType, elementKey);
    bson::writeInt32(out, value);
}

std::unique_ptr<BSONElement> BSONElementBinary::clone() const
{
    return std::make_unique<BSONElementBinary>(elementKey, value);
}

void BSONElementBinary::writeTo(std::vector<std::uint8_t>& out) const
{
    writeHeader(out, kType, elementKey);
    bson::writeInt32(out, bson::lengthField(value.size()));
    out.push_back(kSubtype);
    out.insert(out.end(), value.begin(), value.end());
}

std::unique_ptr<BSONElement> BSONElementDocument::clone() const
{
    return std::make_unique<BSONElementDocument>(elementKey, value);
}

void BSONElementDocument::writeTo(std::vector<std::uint8_t>& out) const
{
    writeHeader(out, kType, elementKey);
    value.writeTo(out);
}

std::unique_ptr<BSONElement> BSONElementArray::clone() const
{
    return std::make_unique<BSONElementArray>(elementKey, value);
}

void BSONElementArray::writeTo(std::vector<std::uint8_t>& out) const
{
    writeHeader(out, kType, elementKey);
    value.writeTo(out);
}

