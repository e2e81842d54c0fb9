// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyNames.h"
#include "MemoryPlan.h"
#include "SoundTuning.h"
#include "SyntheticSystem.h"

#include "Disk.h"

#include <gtest/gtest.h>

#include <cmath>

// These tests follow a sound from the bytes of its record to what is heard: which keys it covers,
// at what pitch and level it plays, and how much of the instrument's memory its multisound takes.
// multisoundTuning reads all records in order, because a sound's lowest key depends on the top key
// of the one before; soundForKey then searches that result. Key names and numbers convert both
// ways with C4 at 60. The memory plan adds up words from an image, or from a System and the Disk
// that holds its multisounds.
TEST(SoundTuning, KeyRangesRunFromOneAboveThePreviousTopKey)
{
    // The middle sound's top key lies below the first's: its range holds no key, as in the export.
    const Multisound m = makeMultisound("SPLIT", {{10, 47, 36}, {10, 40, 40}, {10, 71, 60}, {10, 100, 84}});
    const std::vector<SoundTuning> t = multisoundTuning(m);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(std::pair(t[0].lowKey, t[0].topKey), std::pair(0, 47));
    // The range runs backwards, from 48 down to 40, and so holds no key. The next sound still
    // counts from this top key and starts at 41.
    EXPECT_EQ(std::pair(t[1].lowKey, t[1].topKey), std::pair(48, 40));
    EXPECT_EQ(std::pair(t[2].lowKey, t[2].topKey), std::pair(41, 71));
    EXPECT_EQ(std::pair(t[3].lowKey, t[3].topKey), std::pair(72, 100));

    const struct {
        int key;
        // Keys 41 to 47 lie in the ranges of both sound 0 and sound 2, and the earlier sound wins.
        // Keys above the last top key have no sound.
        std::optional<int> sound;
    } rows[] = {{0, 0}, {47, 0}, {48, 2}, {41, 0}, {71, 2}, {72, 3}, {100, 3}, {101, std::nullopt}, {127, std::nullopt}};
    for (const auto& row : rows)
        EXPECT_EQ(soundForKey(t, row.key), row.sound) << "key " << row.key;
}

TEST(SoundTuning, ReadsRootTuneRateKeyFollowAndLevelFromTheRecord)
{
    const struct {
        // The two low bits of the frequency byte choose the rate, and bit 6 or bit 7 turns key
        // follow off; 0x3F shows that the bits between change nothing. Fine tune is (value - 64) *
        // 50 / 63 cents, rounded: 127 gives 50, 0 gives -51.
        std::uint8_t frequency, fineTune, level;
        int rate, cents;
        bool keyFollow;
        double levelDb;
    } rows[] = {
        {0x00, 64, 64, 32000, 0, true, 0.0},
        {0x01, 127, 48, 24000, 50, true, -14.64},  // 366 cB at 0.04 dB each
        {0x42, 0, 0, 16000, -51, false, -57.6},     // 1463 cB, at most 1440 count
        {0x03, 65, 127, 48000, 1, true, 0.0},       // above 64: no attenuation, never a gain
        {0x3F, 63, 1, 48000, -1, true, -57.6},
        {0x80, 64, 32, 32000, 0, false, -29.24},
    };
    for (const auto& row : rows) {
        const Multisound m = makeMultisound("T", {{10, 127, 57, 0, 10, row.frequency, row.fineTune, row.level}});
        const SoundTuning t = multisoundTuning(m).at(0);
        SCOPED_TRACE("byte 35 " + std::to_string(row.frequency));
        EXPECT_EQ(t.rootKey, 57);
        EXPECT_EQ(t.sampleRate, row.rate);
        EXPECT_EQ(t.fineTuneCents, row.cents);
        EXPECT_EQ(t.keyFollow, row.keyFollow);
        EXPECT_NEAR(t.levelDb(), row.levelDb, 0.005);
        // An octave up doubles the speed when the sound follows the keyboard, and nothing else moves it.
        const double tune = std::pow(2.0, row.cents / 1200.0);
        // At the root key only the fine tune is left.
        EXPECT_NEAR(t.pitchRatio(57), tune, 1e-12);
        EXPECT_NEAR(t.pitchRatio(69), row.keyFollow ? 2 * tune : tune, 1e-12);
    }
}

// Stricter than reading a key from a file name: the whole text must be the key, with no spaces or
// leading zeros. The letter may be in either case, but a flat is a small b, so "BB3" fails.
// Accidentals may cross the octave: Cb4 is 59 and B#3 is 60.
TEST(KeyNames, ParsesNumbersAndNoteNamesWithC4At60)
{
    const struct {
        const char* text;
        std::optional<int> key;
    } rows[] = {
        {"0", 0}, {"60", 60}, {"127", 127}, {"C4", 60}, {"c4", 60}, {"A#3", 58}, {"Bb3", 58}, {"F#2", 42},
        {"C-1", 0}, {"G9", 127}, {"Cb4", 59}, {"B#3", 60}, {"A4", 69},
        {"128", std::nullopt}, {"-1", std::nullopt}, {"007", std::nullopt}, {"", std::nullopt}, {"H4", std::nullopt},
        {"C", std::nullopt}, {"C10", std::nullopt}, {"G#9", std::nullopt}, {"Cb-1", std::nullopt}, {"C#-2", std::nullopt},
        {"BB3", std::nullopt}, {"C4 ", std::nullopt}, {" 60", std::nullopt}, {"6O", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseKey(row.text), row.key) << "\"" << row.text << "\"";
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(parseKey(keyName(key)), key) << keyName(key);
    EXPECT_EQ(keyName(61), "C#4");
}

TEST(MemoryPlan, CountsEachMultisoundsWordsAgainstTheInstrumentsMemory)
{
    const SystemImage image = makeImage("Plan", {makeLoopedMultisound("PIANO", {1000, 24000}),
                                                 makeLoopedMultisound("BASS", {6000})});
    const MemoryPlan plan = memoryPlan(image);
    EXPECT_EQ(plan.multisounds, (std::vector<MemoryPlanEntry>{{"PIANO   ", 25000}, {"BASS    ", 6000}}));
    EXPECT_EQ(plan.used(), 31000u);
    EXPECT_EQ(plan.free(), 262144 - 31000);
    EXPECT_TRUE(plan.fits());
    EXPECT_DOUBLE_EQ(MemoryPlan::share(0x10000), 0.25);

    // From a Disk: the pool's multisound, or the list's length when the pool lacks it.
    Disk disk;
    disk.addSystem(image);
    // A copy, so the entry added next is in this System's list but has no multisound in the Disk's
    // pool.
    System system = disk.systems[0];
    system.multisoundList.push_back({"GONE    ", 300000});
    const MemoryPlan fromDisk = memoryPlan(system, disk);
    ASSERT_EQ(fromDisk.multisounds.size(), 3u);
    EXPECT_EQ(fromDisk.multisounds[0].words, 25000u);
    EXPECT_EQ(fromDisk.multisounds[2].words, 300000u);
    EXPECT_FALSE(fromDisk.fits());
    // Free words are signed: 331000 used words leave -68856.
    EXPECT_EQ(fromDisk.free(), 262144LL - 331000);
}
