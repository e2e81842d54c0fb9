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

// The key starting just after the type byte at offset; returns the offset after its terminator.
std::size_t readKey(BSONBytes buffer, std::size_t offset, std::string& key)
{
    std::size_t end = 0;
    key = bson::readCString(buffer, offset + 1, &end);
    return end;
}

// Type byte, the key as written (up to a 0x00 byte) and its terminator.
std::size_t headerSize(const std::string& key)
{
    return 2 + std::min(key.find('\0'), key.size());
}

// Whether a byte can follow an element inside a document: a supported type byte, or the
// document's terminator.
bool continuesDocument(BSONBytes buffer, std::size_t offset)
{
    if (offset >= buffer.size())
        return false;
    switch (buffer[offset]) {
    case 0x00:
    case BSONElementString::kType:
    case BSONElementDocument::kType:
    case BSONElementArray::kType:
    case BSONElementBinary::kType:
    case BSONElementInt32::kType: return true;
    default: return false;
    }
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

std::size_t BSONElementString::readFrom(BSONBytes buffer, std::size_t offset, unsigned)
{
    const std::size_t lengthAt = readKey(buffer, offset, elementKey);
    const std::int32_t length = bson::readInt32(buffer, lengthAt);
    const std::size_t text = lengthAt + 4;
    if (length > 0 && !bson::fits(buffer, text, static_cast<std::size_t>(length)))
        bson::badData();

    std::size_t end = 0;
    value = bson::readCString(buffer, text, &end);
    // The text normally ends at its first 0x00. A value that itself holds 0x00 bytes (program
    // names from a floppy may) is taken whole when the length field accounts for it exactly:
    // the length ends on a 0x00 beyond the first one, and the document goes on from there.
    // Without that last test a length that merely disagrees with its text could end on a 0x00
    // inside the next element and swallow it.
    const auto declaredEnd = text + static_cast<std::size_t>(length > 0 ? length : 0);
    if (declaredEnd > end && buffer[declaredEnd - 1] == 0 && continuesDocument(buffer, declaredEnd)) {
        value.assign(reinterpret_cast<const char*>(buffer.data() + text), static_cast<std::size_t>(length) - 1);
        end = declaredEnd;
    }
    return end;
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

std::size_t BSONElementInt32::readFrom(BSONBytes buffer, std::size_t offset, unsigned)
{
    const std::size_t at = readKey(buffer, offset, elementKey);
    value = bson::readInt32(buffer, at);
    return at + 4;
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

std::size_t BSONElementBinary::readFrom(BSONBytes buffer, std::size_t offset, unsigned)
{
    const std::size_t at = readKey(buffer, offset, elementKey);
    const std::int32_t count = bson::readInt32(buffer, at);
    const std::size_t data = at + 5; // past the count and the subtype byte, which is not consulted
    if (count < 0 || !bson::fits(buffer, data, static_cast<std::size_t>(count)))
        bson::badData();
    value.assign(buffer.begin() + static_cast<std::ptrdiff_t>(data), buffer.begin() + static_cast<std::ptrdiff_t>(data + static_cast<std::size_t>(count)));
    return data + static_cast<std::size_t>(count);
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

std::size_t BSONElementDocument::readFrom(BSONBytes buffer, std::size_t offset, unsigned depth)
{
    const std::size_t at = readKey(buffer, offset, elementKey);
    return value.readFrom(buffer, at, depth + 1);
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

std::size_t BSONElementArray::readFrom(BSONBytes buffer, std::size_t offset, unsigned depth)
{
    const std::size_t at = readKey(buffer, offset, elementKey);
    return value.readFrom(buffer, at, depth + 1);
}
