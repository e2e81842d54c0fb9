// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

TEST(System, NewSystemHoldsThirtyTwoDefaultPrograms)
{
    const System s;
    ASSERT_EQ(s.programs.size(), 32u);
    for (const auto& p : s.programs) {
        EXPECT_EQ(p.name, "!NO-NAME");
        // Asserted before std::equal, which takes no end for the defaults and reads as many of
        // them as params holds.
        ASSERT_EQ(p.params.size(), 80u);
        EXPECT_TRUE(std::equal(p.params.begin(), p.params.end(), defaultProgramParams.begin()));
    }
    EXPECT_EQ(defaultProgramParams[0], 0x64);
    EXPECT_EQ(defaultProgramParams[46], 0x48);
    EXPECT_EQ(defaultProgramParams[79], 0x03);
    EXPECT_TRUE(s.multisoundList.empty());
    EXPECT_EQ(s.transferSize(), 2600);
}

TEST(System, MultisoundNamesMatchAllEightCharacters)
{
    System s;
    s.multisoundList = {{"PIANO   ", 10}, {"BASS    ", 20}};
    EXPECT_TRUE(s.usesMultisound("PIANO   "));
    EXPECT_FALSE(s.usesMultisound("PIANO  "));
    EXPECT_FALSE(s.usesMultisound("PIANO    "));
    EXPECT_EQ(s.multisoundNames(), (std::vector<std::string>{"PIANO   ", "BASS    "}));
    EXPECT_EQ(s.multisoundEntry(1).length, 20);
    // Two list entries add 28 to the 2600 of an empty list, 14 apiece.
    EXPECT_EQ(s.transferSize(), 2600 + 28);
}

TEST(SystemImage, CopiesAreDeep)
{
    SystemImage source = makeImage("One", {makeLoopedMultisound("PIANO", {10})});
    SystemImage copy = source;
    // The multisounds are held through pointers, so a copy that shared them would show this write
    // in source too; XOR with 0x7F changes the byte whatever it held.
    copy.multisounds[0]->mutablePcmData()[0] ^= 0x7F;
    copy.programs[3].params[0] = 0;
    EXPECT_NE(source.multisounds[0]->pcmData()[0], copy.multisounds[0]->pcmData()[0]);
    EXPECT_EQ(source.programs[3].params[0], 0x64);

    // Declared first and assigned after, so that operator= runs and not the copy constructor.
    SystemImage assigned;
    assigned = source;
    assigned.multisounds[0]->params[1] = 'X';
    EXPECT_EQ(source.multisounds[0]->name(), "PIANO   ");
}

TEST(SystemImage, TotalWordsSumsTheMultisounds)
{
    // B's length takes off A's 100 + 20, so the sum is 0x3FF00 + 0x100 = 0x40000 words.
    const SystemImage image = makeImage("One", {makeLoopedMultisound("A", {100, 20}), makeLoopedMultisound("B", {0x3FF00 - 120 + 0x100})});
    EXPECT_EQ(image.totalWords(), kMaxSystemWords);
}
