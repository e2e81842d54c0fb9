// SPDX-License-Identifier: GPL-3.0-or-later
// The demo System the emulator starts with: consistent, complete, and as varied as the brief asks.
#include "DemoSystem.h"
#include "EmulatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// Builds the demo System in each test and checks it from three sides: the multisounds and their
// sound records, the programs that refer to them, and what a new emulator holds. The first two
// tests work on the image alone. The third sends nothing before its comparisons, so it sees the
// emulator's starting state, and only then overwrites wave memory and resets. A name passes here
// with exactly eight characters from 0x20 to 0x7E, excluding the quote, asterisk and question
// mark.
bool printableName(const std::string& name)
{
    if (name.size() != 8)
        return false;
    for (char c : name)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '*' || c == '?')
            return false;
    return true;
}

// Rebuilds a 12-bit word from its two transfer bytes. The first byte carries the low five bits in
// its bits 2 to 6, the second the high seven. Bytes 0x00, 0x40 give 0x40 << 5 = 2048, the zero
// line, and the largest result is 4095. The caller must keep 2 * word + 1 inside the data.
int sampleAt(const ByteVector& pcm, std::size_t word)
{
    return (pcm[2 * word + 1] << 5) | (pcm[2 * word] >> 2);
}

TEST(DemoSystem, MultisoundsAreConsistentAndVaried)
{
    const SystemImage demo = makeDemoSystem();
    ASSERT_GE(demo.multisounds.size(), 4u);
    ASSERT_EQ(demo.multisounds.size(), demo.multisoundList.size());
    EXPECT_NEAR(static_cast<double>(demo.totalWords()), 40000.0, 5000.0);

    std::set<int> rateCodes;
    bool someLooped = false;
    bool someUnlooped = false;
    for (std::size_t i = 0; i < demo.multisounds.size(); ++i) {
        const Multisound& m = *demo.multisounds[i];
        SCOPED_TRACE(m.name());
        EXPECT_EQ(m.params[0], i);
        EXPECT_TRUE(printableName(m.name()));
        EXPECT_EQ(demo.multisoundList[i], (MultisoundListEntry{m.name(), m.lengthInWords()}));
        // A block is 17 bytes plus 36 for each sound, so two sounds make 89. This is an assertion
        // because the loop below indexes into those records.
        ASSERT_EQ(m.params.size(), 17u + 36 * static_cast<std::size_t>(m.soundCount()));
        EXPECT_GE(m.soundCount(), 2);
        EXPECT_LE(m.soundCount(), 16);
        // Asking for the start one past the last sound gives the end of the data, so this ties the
        // sounds' extent to the multisound's length.
        EXPECT_EQ(m.soundStart(m.soundCount()), m.lengthInWords());
        ASSERT_EQ(m.pcmData().size(), 2 * static_cast<std::size_t>(m.lengthInWords()));
        (m.loopSwitch() ? someLooped : someUnlooped) = true;

        // Starting below zero lets the first sound end on key 0, while later ones must end
        // strictly higher.
        int previousTop = -1;
        for (int s = 0; s < m.soundCount(); ++s) {
            const Sound sound = m.extractSound(static_cast<std::uint8_t>(s));
            const auto& r = sound.record;
            EXPECT_GT(r[0], previousTop) << "key splits rise sound by sound";
            previousTop = r[0];
            EXPECT_LE(r[1], r[0]) << "root key inside its own range";
            // Only the low six bits of the record's last byte count as the rate code; the upper
            // two are ignored.
            rateCodes.insert(r[35] & 0x3F);
            const int length = readSplitValue(r.data() + 5);
            const int loopStart = readSplitValue(r.data() + 23);
            const int loopLength = readSplitValue(r.data() + 29);
            EXPECT_GT(loopLength, 0);
            EXPECT_LE(loopStart + loopLength, length) << "loop inside the sound";
            // Musically sensible: centred on the zero line, not silent, not clipped flat.
            double sum = 0;
            int peak = 0;
            for (std::size_t w = 0; w < static_cast<std::size_t>(length); ++w) {
                const int v = sampleAt(sound.pcmData, w);
                sum += v - 2048;
                peak = std::max(peak, std::abs(v - 2048));
            }
            // The mean may stray at most 200 steps from the centre. A sound of length zero would
            // give NaN here, which fails the comparison as well.
            EXPECT_LT(std::abs(sum / length), 200.0);
            EXPECT_GT(peak, 500);
            EXPECT_LT(peak, 2048);
        }
        EXPECT_EQ(previousTop, 127) << "the last sound reaches the top of the keyboard";
        for (std::size_t b = 0; b < m.pcmData().size(); ++b)
            ASSERT_EQ(m.pcmData()[b] & (b % 2 == 0 ? 0x83 : 0x80), 0) << "12-bit words in transfer form, byte " << b;
    }
    // Comparing whole sets demands that all four codes occur across the demo and that no other
    // does.
    EXPECT_EQ(rateCodes, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(someLooped);
    EXPECT_TRUE(someUnlooped);
}

TEST(DemoSystem, ProgramsAreNamedAndPlayTheListsMultisounds)
{
    const SystemImage demo = makeDemoSystem();
    ASSERT_EQ(demo.programs.size(), 32u);
    std::set<std::string> names;
    std::set<int> used;
    for (const auto& program : demo.programs) {
        EXPECT_TRUE(printableName(program.name)) << program.name;
        names.insert(program.name);
        ASSERT_EQ(program.params.size(), 80u);
        for (std::size_t at : {Program::kMultisound1, Program::kMultisound2}) {
            EXPECT_LT(program.params[at], demo.multisoundList.size()) << program.name;
            used.insert(program.params[at]);
        }
    }
    EXPECT_EQ(names.size(), 32u);
    // The indices were checked above to lie within the list, so an equal count of distinct ones
    // means that none is left out.
    EXPECT_EQ(used.size(), demo.multisoundList.size()) << "every multisound is played by some program";
}

TEST(DemoSystem, TheEmulatorHoldsItBackToBack)
{
    const SystemImage demo = makeDemoSystem();
    Dss1Emulator emulator;
    const SystemImage held = emulator.system();
    ASSERT_EQ(held.multisounds.size(), demo.multisounds.size());
    EXPECT_EQ(held.multisoundList, demo.multisoundList);
    // Addresses and counts are in words, two bytes each. Adding up the lengths gives where the
    // next multisound must start, so a gap or an overlap shows up as differing bytes.
    std::uint32_t address = 0;
    for (std::size_t i = 0; i < demo.multisounds.size(); ++i) {
        EXPECT_EQ(held.multisounds[i]->params, demo.multisounds[i]->params);
        EXPECT_EQ(emulator.waveMemory(address, static_cast<std::uint32_t>(demo.multisounds[i]->lengthInWords())),
                  demo.multisounds[i]->pcmData());
        address += static_cast<std::uint32_t>(demo.multisounds[i]->lengthInWords());
    }
    // Beyond the multisounds, wave memory holds silence (2048).
    EXPECT_EQ(emulator.waveMemory(address, 2), (Bytes{0x00, 0x40, 0x00, 0x40}));
    for (std::size_t k = 0; k < 32; ++k) {
        EXPECT_EQ(emulator.programs()[k].name, demo.programs[k].name);
        EXPECT_EQ(emulator.programs()[k].params, demo.programs[k].params);
    }

    // Ten bytes are five words aimed at address 0, the same five that are read back after the
    // reset.
    emulator.receive(pcmDump(0, 0, Bytes(10, 0x7F)));
    emulator.resetToDemo();
    EXPECT_EQ(emulator.waveMemory(0, 5), Bytes(demo.multisounds[0]->pcmData().begin(), demo.multisounds[0]->pcmData().begin() + 10));
}

} // namespace
