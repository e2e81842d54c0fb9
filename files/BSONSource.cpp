// SPDX-License-Identifier: GPL-3.0-or-later
#include "BSONSource.h"

#include <cstring>

// Byte access for BSON decoding: byteAt works on any source through its virtual copy, while
// SpanSource serves a buffer it does not own and leaves bounds checks to the caller.
std::uint8_t BSONSource::byteAt(std::size_t offset)
{
    std::uint8_t b = 0;
    copy(offset, &b, 1);
    return b;
}

void SpanSource::copy(std::size_t offset, void* out, std::size_t count)
{
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(out, bytes_.data() + offset, count);
}

std::size_t SpanSource::findZero(std::size_t offset, std::size_t limit)
{
    if (offset >= limit)
        return limit;
    const void* zero = std::memchr(bytes_.data() + offset, 0, limit - offset);
    return zero == nullptr ? limit : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes_.data());
}
