// SPDX-License-Identifier: GPL-3.0-or-later
#include "BSONDocumentReader.h"

#include "BSONCodec.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kString = 0x02, kDocument = 0x03, kArray = 0x04, kBinary = 0x05, kInt32 = 0x10;

bool supported(std::uint8_t type)
{
    return type == kString || type == kDocument || type == kArray || type == kBinary || type == kInt32;
}

} // namespace

BSONDocumentReader::BSONDocumentReader(BSONSource& source, std::size_t offset, unsigned depth)
    : source_(&source), depth_(depth), documentEnd_(0), position_(offset + 4)
{
    if (depth > kMaxDepth)
        bson::badData();
    // The size is not otherwise consulted, but one that claims more bytes than there are marks
    // a truncated file.
    const auto size = static_cast<std::uint32_t>(int32At(offset));
    if (offset > source.size() || size > source.size() - offset)
        bson::badData();
    documentEnd_ = offset + size;
    lookAheadBudget_ = 4 * static_cast<std::size_t>(size) + 4096;
}

BSONDocumentReader::BSONDocumentReader(OneElement, BSONSource& source, std::size_t offset, unsigned depth, std::size_t documentEnd)
    : source_(&source), depth_(depth), documentEnd_(std::min(documentEnd, source.size())), position_(offset), oneElement_(true),
      lookAheadBudget_(4 * documentEnd_ + 4096)
{
}

void BSONDocumentReader::need(std::size_t offset, std::size_t count) const
{
    if (offset > source_->size() || count > source_->size() - offset)
        bson::badData();
}

std::int32_t BSONDocumentReader::int32At(std::size_t offset)
{
    need(offset, 4);
    std::uint8_t b[4];
    source_->copy(offset, b, 4);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
                                     | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

bool BSONDocumentReader::next()
{
    if (pending_)
        skip();
    if (finished_)
        return false;
    if (oneElement_ && valueAt_ != 0) {
        finished_ = true;
        return false;
    }
    if (position_ >= source_->size())
        bson::badData();
    type_ = source_->byteAt(position_);
    if (type_ == 0 && !oneElement_) {
        ++position_;
        finished_ = true;
        return false;
    }
    if (!supported(type_)) // doubles, int64s and every other BSON type are not used by the Disk file
        bson::badData();
    const std::size_t keyAt = position_ + 1;
    if (keyAt >= source_->size())
        bson::badData();
    const std::size_t zero = source_->findZero(keyAt, source_->size());
    if (zero == source_->size())
        bson::badData();
    key_.resize(zero - keyAt);
    source_->copy(keyAt, key_.data(), key_.size());
    valueAt_ = zero + 1;
    pending_ = true;
    return true;
}

std::string BSONDocumentReader::readString()
{
    const std::int32_t length = int32At(valueAt_);
    const std::size_t text = valueAt_ + 4;
    if (length > 0 && (text > source_->size() || static_cast<std::size_t>(length) > source_->size() - text))
        bson::badData();
    if (text >= source_->size())
        bson::badData();
    const std::size_t zero = source_->findZero(text, source_->size());
    if (zero == source_->size())
        bson::badData();

    // The text normally ends at its first 0x00, and a length field that disagrees with it is not
    // consulted. A value that itself holds 0x00 bytes (program and multisound names from a floppy
    // or from the instrument do) is taken whole when its length ends on a 0x00 beyond the first
    // one and the document reads on from there to exactly the end its size field declares. When
    // it reads to that end from the first 0x00 as well, the length field has swallowed whole
    // elements (a damaged file: it would load as a different Disk) unless it covers no more than
    // an 8-character name and its terminator: only those names hold 0x00 bytes, and no element
    // of a Disk file is as short as the 8 bytes such a length could swallow.
    std::size_t end = zero + 1;
    const std::size_t declaredEnd = text + static_cast<std::size_t>(std::max(length, 0));
    if (length > 0 && declaredEnd > end && source_->byteAt(declaredEnd - 1) == 0
        && readsToEnd(declaredEnd, documentEnd_, depth_)
        && (length <= kLongestNameField || !readsToEnd(end, documentEnd_, depth_)))
        end = declaredEnd;

    std::string value(end - 1 - text, '\0');
    source_->copy(text, value.data(), value.size());
    position_ = end;
    pending_ = false;
    return value;
}

std::int32_t BSONDocumentReader::readInt32()
{
    const std::int32_t value = int32At(valueAt_);
    position_ = valueAt_ + 4;
    pending_ = false;
    return value;
}

std::size_t BSONDocumentReader::binarySize()
{
    const std::int32_t count = int32At(valueAt_);
    const std::size_t data = valueAt_ + 5; // past the count and the subtype byte, which is not consulted
    if (count < 0 || data > source_->size() || static_cast<std::size_t>(count) > source_->size() - data)
        bson::badData();
    return static_cast<std::size_t>(count);
}

void BSONDocumentReader::readBinary(std::vector<std::uint8_t>& into)
{
    // The count is checked against the source before anything is allocated. The vector is
    // filled piece by piece: each piece is cleared (a vector cannot be grown otherwise) while
    // it is in the cache, and the bytes go straight into it.
    constexpr std::size_t kPiece = 1 << 20;
    const std::size_t count = binarySize();
    into.clear();
    into.reserve(count);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kPiece, count - done);
        into.resize(done + n);
        source_->copy(valueAt_ + 5 + done, into.data() + done, n);
        done += n;
    }
    position_ = valueAt_ + 5 + count;
    pending_ = false;
}

void BSONDocumentReader::skip()
{
    if (!pending_)
        return;
    switch (type_) {
    case kString: (void)readString(); break;
    case kInt32: (void)readInt32(); break;
    case kBinary:
        position_ = valueAt_ + 5 + binarySize();
        pending_ = false;
        break;
    default: readDocument([](BSONDocumentReader&) {}); break;
    }
}

void BSONDocumentReader::finish()
{
    while (next())
        skip();
}

bool BSONDocumentReader::readsToEnd(std::size_t from, std::size_t end, unsigned depth)
{
    // A structural walk of the rest of a document: element headers, byte runs by their count,
    // nested documents entered in turn (so their content is checked too). Strings take their
    // length field when it ends on a 0x00, else their first 0x00, so the walk never branches.
    // Walks of this reader's own document are remembered by where they start.
    const bool own = end == documentEnd_;
    std::vector<std::size_t> visited;
    bool result = false;
    std::size_t p = from;
    for (;;) {
        if (own)
            if (const auto known = readsToEndFrom_.find(p); known != readsToEndFrom_.end()) {
                result = known->second;
                break;
            }
        if (own)
            visited.push_back(p);
        if (p >= end || lookAheadBudget_ < 16)
            break;
        lookAheadBudget_ -= 16;
        const std::uint8_t type = source_->byteAt(p);
        if (type == 0) {
            result = !oneElement_ && p + 1 == end;
            break;
        }
        if (!supported(type) || p + 1 >= end)
            break;
        const std::size_t zero = source_->findZero(p + 1, end);
        if (zero == end || zero - p > lookAheadBudget_)
            break;
        lookAheadBudget_ -= zero - p;
        const std::size_t value = zero + 1;
        if (value + 4 > end)
            break;
        const std::int64_t n = int32At(value);
        if (type == kInt32) {
            p = value + 4;
        } else if (type == kBinary) {
            if (n < 0 || value + 5 + static_cast<std::uint64_t>(n) > end)
                break;
            p = value + 5 + static_cast<std::size_t>(n);
        } else if (type == kString) {
            const std::size_t text = value + 4;
            if (n >= 1 && text + static_cast<std::uint64_t>(n) <= end && source_->byteAt(text + static_cast<std::size_t>(n) - 1) == 0) {
                p = text + static_cast<std::size_t>(n);
            } else {
                const std::size_t textZero = source_->findZero(text, end);
                if (textZero == end || textZero - text > lookAheadBudget_)
                    break;
                lookAheadBudget_ -= textZero - text;
                p = textZero + 1;
            }
        } else { // an embedded document or array: its content, up to the end its size declares
            if (n < 5 || value + static_cast<std::uint64_t>(n) > end || depth + 1 > kMaxDepth
                || !readsToEnd(value + 4, value + static_cast<std::size_t>(n), depth + 1))
                break;
            p = value + static_cast<std::size_t>(n);
        }
    }
    for (const std::size_t v : visited)
        readsToEndFrom_[v] = result;
    return result;
}
