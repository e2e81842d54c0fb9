// SPDX-License-Identifier: GPL-3.0-or-later
#include "SplitValue.h"

#include <gtest/gtest.h>

#include <array>

// The tests write a value into six bytes and read it back, first for every value up to the
// maximum, then against fixed bytes, which catches a writer and a reader that are wrong in the
// same way.
TEST(SplitValue, EveryValueRoundTrips)
{
    std::array<std::uint8_t, 6> bytes{};
    for (int v = 0; v <= kMaxSplitValue; ++v) {
        writeSplitValue(bytes.data(), v);
        for (auto b : bytes)
            ASSERT_EQ(b & 0x80, 0) << "value " << v << " leaves a byte that is not 7-bit clean";
        ASSERT_EQ(readSplitValue(bytes.data()), v);
    }
}

TEST(SplitValue, KnownEncodings)
{
    struct Case {
        int value;
        std::array<std::uint8_t, 6> bytes;
    };
    // 2000 is 0x7D0: bits 1 to 7 give 0x68 in byte 0, bit 8 gives 0x40 in byte 3 and bits 9 to 15
    // give 3 in byte 2.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {1, {0x00, 0x40, 0, 0, 0, 0}},
        {2000, {0x68, 0x00, 0x03, 0x40, 0x00, 0x00}},
        {0x40000, {0, 0, 0, 0, 0x02, 0x00}},
        {0x7FFFF, {0x7F, 0x40, 0x7F, 0x40, 0x03, 0x40}},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 6> bytes{};
        writeSplitValue(bytes.data(), c.value);
        EXPECT_EQ(bytes, c.bytes) << c.value;
        EXPECT_EQ(readSplitValue(c.bytes.data()), c.value) << c.value;
    }
}

TEST(SplitValue, BitsAboveBit18AreDroppedAndStrayBitsIgnored)
{
    std::array<std::uint8_t, 6> bytes{};
    // Only bit 19 is set, one above the highest bit kept.
    writeSplitValue(bytes.data(), 0x80000);
    EXPECT_EQ(readSplitValue(bytes.data()), 0);

    // Only bit 6 of bytes 1, 3 and 5, bits 0-1 of byte 4 and bits 0-6 of bytes 0 and 2 count.
    const std::array<std::uint8_t, 6> onlyBit0 = {0x80, 0x7F, 0x80, 0x3F, 0xFC, 0x3F};
    EXPECT_EQ(readSplitValue(onlyBit0.data()), 1);
}
