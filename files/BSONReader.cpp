#include "BSONDocument.h"

#include "BSONCodec.h"
#include "BSONElement.h"

namespace {

std::unique_ptr<BSONElement> elementOfType(std::uint8_t type)
{
    switch (type) {
    case BSONElementString::kType: return std::make_unique<BSONElementString>();
    case BSONElementDocument::kType: return std::make_unique<BSONElementDocument>();
    case BSONElementArray::kType: return std::make_unique<BSONElementArray>();
    case BSONElementBinary::kType: return std::make_unique<BSONElementBinary>();
    case BSONElementInt32::kType: return std::make_unique<BSONElementInt32>();
    default: return nullptr; // doubles, int64s and every other BSON type are not used by the Disk file
    }
}

} // namespace

std::size_t BSONDocument::readFrom(std::span<const std::uint8_t> buffer, std::size_t offset, unsigned depth)
{
    if (depth > kMaxDepth)
        bson::badData();
    // The size is not otherwise consulted, but one that claims more bytes than there are marks
    // a truncated file.
    const auto size = static_cast<std::uint32_t>(bson::readInt32(buffer, offset));
    if (!bson::fits(buffer, offset, size))
        bson::badData();

    std::size_t p = offset + 4;
    for (;;) {
        if (p >= buffer.size())
            bson::badData();
        const std::uint8_t type = buffer[p];
        if (type == 0)
            return p + 1;
        auto element = elementOfType(type);
        if (!element)
            bson::badData();
        p = element->readFrom(buffer, p, depth);
        append(std::move(element));
    }
}
