// SPDX-License-Identifier: GPL-3.0-or-later
// Loading an image into the emulator and reading it back as a receive would.
#include "EmulatorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads hand-made images into the emulator and checks what it then holds, or that it refuses them
// and keeps its memory. Two helpers build the images: one makes a multisound from its sound
// lengths and a fill byte, the other gathers multisounds into an image with a matching list.
// Distinct fill bytes show where one multisound ends and the next begins. The last test brings the
// memory into an incomplete state by message instead of by load, and reading the System back must
// then fail.
std::unique_ptr<Multisound> multisound(const char* name, const std::vector<int>& lengths, std::uint8_t fill)
{
    auto m = std::make_unique<Multisound>();
    m->params = multisoundBlock(9, name, lengths); // numbered 9: load renumbers by position
    m->mutablePcmData().assign(2 * static_cast<std::size_t>(m->lengthInWords()), fill);
    return m;
}

// Takes over the multisounds. The list entry is made first, because the pointer is empty once it
// has been moved.
SystemImage imageOf(std::vector<std::unique_ptr<Multisound>> multisounds)
{
    SystemImage image;
    for (auto& m : multisounds) {
        image.multisoundList.push_back({m->name(), m->lengthInWords()});
        image.multisounds.push_back(std::move(m));
    }
    return image;
}

TEST(EmulatorMemory, LoadFillsTheWholeMemoryAndSystemGivesItBack)
{
    // Exactly 0x40000 words, the largest System it holds.
    std::vector<std::unique_ptr<Multisound>> parts;
    // 0x30000 + 0x8000 + 0x8000 = 0x40000 words, so this also guards against a limit that is one
    // word too strict.
    parts.push_back(multisound("BIG     ", {0x30000, 0x8000}, 0x11));
    parts.push_back(multisound("REST    ", {0x8000}, 0x22));
    SystemImage image = imageOf(std::move(parts));
    image.programs[4].name = "PROG 5  ";
    image.programs[4].params[60] = 1;

    Dss1Emulator emulator(1);
    emulator.load(image);
    const SystemImage held = emulator.system();
    EXPECT_EQ(held.multisoundList, image.multisoundList);
    ASSERT_EQ(held.multisounds.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Both blocks were built with number 9 and must come back as 0 and 1.
        EXPECT_EQ(held.multisounds[i]->params[0], i);
        EXPECT_TRUE(held.multisounds[i]->sameContent(*image.multisounds[i]));
    }
    EXPECT_EQ(emulator.programs()[4], (EmulatorProgram{"PROG 5  ", image.programs[4].params}));
    // After a load the output buffer holds the first program.
    EXPECT_EQ(emulator.outputBuffer(), emulator.programs()[0]);
    // The first multisound fills 0x38000 words, so these two words are its last and the first of
    // the next one.
    EXPECT_EQ(emulator.waveMemory(0x38000 - 1, 2), (Bytes{0x11, 0x11, 0x22, 0x22}));
}

TEST(EmulatorMemory, LoadRefusesWhatDoesNotFitAndKeepsTheMemory)
{
    // Seventeen multisounds take only 170 words, so their number is the only limit they exceed.
    auto seventeen = [] {
        std::vector<std::unique_ptr<Multisound>> parts;
        for (int i = 0; i < 17; ++i)
            parts.push_back(multisound("SMALL   ", {10}, 0x01));
        return imageOf(std::move(parts));
    };
    auto tooLarge = [] {
        std::vector<std::unique_ptr<Multisound>> parts;
        parts.push_back(multisound("BIG     ", {0x40000}, 0x01));
        parts.push_back(multisound("ONEMORE ", {1}, 0x01));
        return imageOf(std::move(parts));
    };
    // One multisound of seventeen one-word sounds: small in memory, but one sound too many.
    auto manySounds = [] {
        std::vector<std::unique_ptr<Multisound>> parts;
        parts.push_back(multisound("SOUNDS  ", std::vector<int>(17, 1), 0x01));
        return imageOf(std::move(parts));
    };
    auto listWithoutMultisound = [] {
        SystemImage image;
        image.multisoundList.push_back({"MISSING ", 10});
        return image;
    };
    // With no sounds a block should take 17 + 36 * 0 = 17 bytes, one fewer than this one has.
    auto blankBlock = [] {
        std::vector<std::unique_ptr<Multisound>> parts;
        parts.push_back(std::make_unique<Multisound>()); // 18 bytes for no sounds
        return imageOf(std::move(parts));
    };
    const std::vector<std::pair<const char*, SystemImage>> cases = {
        {"17 multisounds", seventeen()},
        {"one word beyond memory", tooLarge()},
        {"17 sounds", manySounds()},
        {"a list entry without its multisound", listWithoutMultisound()},
        {"a block longer than its sounds", blankBlock()},
    };
    // One emulator serves all the cases, and its list and wave memory are copied beforehand, so
    // anything a refused load left behind would show.
    Dss1Emulator emulator;
    const auto list = emulator.multisoundList();
    const auto wave = emulator.waveMemory();
    for (const auto& [name, image] : cases) {
        EXPECT_THROW(emulator.load(image), std::runtime_error) << name;
        EXPECT_EQ(emulator.multisoundList(), list) << name;
        EXPECT_EQ(emulator.waveMemory(), wave) << name;
    }
}

TEST(EmulatorMemory, SystemRefusesAListEntryWithoutABlock)
{
    Dss1Emulator emulator(0);
    // The message holds a count of six, then for each entry eight name bytes and a length of 10
    // words. It is acknowledged on its own, with no blocks sent after it, and so names more
    // multisounds than the demo has.
    Bytes data{6};
    for (int k = 0; k < 6; ++k)
        data = concat(concat(data, Bytes(8, 'A')), split(10));
    ASSERT_EQ(emulator.receive(dss1Message(0, 0x45, withChecksum(data))), ack(0, 0x23));
    EXPECT_THROW(emulator.system(), std::runtime_error);
}

} // namespace
