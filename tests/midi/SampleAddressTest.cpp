// SPDX-License-Identifier: GPL-3.0-or-later
// Where a System's sample data goes in the instrument's wave memory.
#include "EmulatorFixture.h"

namespace {

using SampleAddresses = EmulatorFixture;

TEST_F(SampleAddresses, FollowEachMultisoundsOwnLengthNotItsListEntry)
{
    // The multisounds lie back to back by the lengths in their own blocks; a list entry that
    // says otherwise (a damaged Disk file, an edited list) must not move them.
    SystemImage image = makeImage({30, 20, 12});
    image.multisoundList[0].length = 5;
    image.multisoundList[1].length = 700;
    image.multisoundList[2].length = 0;
    ASSERT_TRUE(image.send(protocol, {}));
    EXPECT_EQ(emulator->waveMemory(0, 30), image.multisounds[0]->pcmData());
    EXPECT_EQ(emulator->waveMemory(30, 20), image.multisounds[1]->pcmData());
    EXPECT_EQ(emulator->waveMemory(50, 12), image.multisounds[2]->pcmData());

    SystemImage back;
    ASSERT_TRUE(back.receive(protocol, {}));
    ASSERT_EQ(back.multisounds.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back.multisounds[i]->pcmData(), image.multisounds[i]->pcmData()) << i;
}

} // namespace
