// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChunkSmpl.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// v[i] = 100 + i, so each value names its position.
std::vector<std::int16_t> ramp(std::size_t n)
{
    std::vector<std::int16_t> v(n);
    std::iota(v.begin(), v.end(), std::int16_t{100});
    return v;
}

std::vector<std::int16_t> values(std::initializer_list<int> positions)
{
    std::vector<std::int16_t> out;
    for (int p : positions)
        out.push_back(static_cast<std::int16_t>(100 + p));
    return out;
}

struct AddSoundCase {
    const char* what;
    std::size_t n;
    std::uint32_t loopStart, loopEnd;
    std::vector<std::int16_t> leading;  // guard points before the sound's first sample
    std::vector<std::int16_t> trailing; // points appended after the sound's last sample
    SamplePlacement placement;          // relative to an empty chunk
};

TEST(ChunkSmplAddSound, PlacesGuardPointsFromTheLoop)
{
    const std::vector<AddSoundCase> cases = {
        {"whole sound looped", 10, 0, 10, values({6, 7, 8, 9}), values({0, 1, 2, 3}), {4, 18, 4, 14}},
        {"loop at the end", 10, 8, 10, {}, values({8, 9, 8, 9}), {0, 14, 8, 10}},
        {"loop near the start", 10, 2, 4, values({2, 3}), {}, {2, 12, 4, 6}},
        {"one-point loop", 10, 1, 2, values({1, 1, 1}), {}, {3, 13, 4, 5}},
        {"loop shorter than its leading guard", 10, 0, 3, values({2, 0, 1, 2}), {}, {4, 14, 4, 7}},
        {"loop shorter than its trailing guard", 10, 8, 9, {}, values({8, 8, 8}), {0, 13, 8, 9}},
        {"loop well inside", 20, 5, 10, {}, {}, {0, 20, 5, 10}},
        // An empty loop has nothing to repeat: the guards hold the first and the last sample.
        {"empty loop at the start", 10, 0, 0, values({0, 0, 0, 0}), {}, {4, 14, 4, 4}},
        {"empty loop at the end", 10, 10, 10, {}, values({9, 9, 9, 9}), {0, 14, 10, 10}},
        // A loop reaching past the samples is cut at their end, so the header stays inside the sample.
        {"loop end past the samples", 10, 6, 25, {}, values({6, 7, 8, 9}), {0, 14, 6, 10}},
        {"loop wholly past the samples", 10, 40, 60, {}, values({9, 9, 9, 9}), {0, 14, 10, 10}},
        {"reversed loop", 10, 7, 3, values({0}), {}, {1, 11, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Chunk_smpl smpl;
        const auto v = ramp(c.n);
        const SamplePlacement p = smpl.addSound(v, c.loopStart, c.loopEnd);
        EXPECT_EQ(p, c.placement);

        std::vector<std::int16_t> expected = c.leading;
        expected.insert(expected.end(), v.begin(), v.end());
        expected.insert(expected.end(), c.trailing.begin(), c.trailing.end());
        expected.insert(expected.end(), 46, 0);
        EXPECT_EQ(smpl.samples, expected);
        // The SoundFont rules: four points before the loop, four between loop end and end, 46 zeros after.
        EXPECT_GE(p.loopStart, 4u);
        EXPECT_GE(p.end - p.loopEnd, 4u);
        EXPECT_LE(p.start, p.loopStart);
        EXPECT_LE(p.loopStart, p.loopEnd);
        EXPECT_LE(p.loopEnd, p.end);
    }
}

TEST(ChunkSmplAddSound, AppendsAfterEarlierSoundsAndSkipsEmptyOnes)
{
    Chunk_smpl smpl;
    smpl.addSound(ramp(10), 0, 10); // 64 points
    const SamplePlacement empty = smpl.addSound({}, 0, 0);
    EXPECT_EQ(empty, (SamplePlacement{64, 64, 64, 64}));
    EXPECT_EQ(smpl.samples.size(), 64u);

    const SamplePlacement second = smpl.addSound(ramp(10), 8, 10);
    EXPECT_EQ(second, (SamplePlacement{64, 78, 72, 74}));
    EXPECT_EQ(smpl.samples.size(), 64u + 14 + 46);
}

} // namespace
