// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

// Random access to the bytes a BSON document is read from: a buffer in memory, or a file read
// piece by piece. Readers check every offset against size() before they ask for it.
class BSONSource {
public:
    virtual ~BSONSource() = default;
    virtual std::size_t size() const = 0;
    // Copies count bytes at offset (offset + count <= size()).
    virtual void copy(std::size_t offset, void* out, std::size_t count) = 0;
    // The offset of the first 0x00 byte in [offset, limit), or limit when there is none
    // (limit <= size()).
    virtual std::size_t findZero(std::size_t offset, std::size_t limit) = 0;

    std::uint8_t byteAt(std::size_t offset);
};

class SpanSource final : public BSONSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t size() const override { return bytes_.size(); }
    void copy(std::size_t offset, void* out, std::size_t count) override;
    std::size_t findZero(std::size_t offset, std::size_t limit) override;

private:
    std::span<const std::uint8_t> bytes_;
};
