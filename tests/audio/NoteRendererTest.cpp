// SPDX-License-Identifier: GPL-3.0-or-later
#include "Measure.h"
#include "NoteRenderer.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

namespace {

int rateOf(std::uint8_t byte35)
{
    switch (byte35 & 0x3F) {
    case 0:
        return 32000;
    case 1:
        return 24000;
    case 2:
        return 16000;
    default:
        return 48000;
    }
}

// One sound holding a sine of `periods` whole periods in every `period` words (so that a loop of
// a multiple of `period` words is seamless), at 1500 of the 2047 steps above the zero line.
Multisound sineMultisound(SoundShape shape, int periods, int period, bool loopSwitch = true)
{
    Multisound m = makeMultisound("SINE", {shape}, loopSwitch);
    m.mutablePcmData().clear();
    for (int w = 0; w < shape.words; ++w) {
        const int u = 2048 + static_cast<int>(std::lround(1500.0 * std::sin(2.0 * std::numbers::pi * periods * w / period)));
        m.mutablePcmData().push_back(static_cast<std::uint8_t>((u & 0x1F) << 2));
        m.mutablePcmData().push_back(static_cast<std::uint8_t>((u >> 5) & 0x7F));
    }
    return m;
}

std::size_t frames(double seconds, double rate)
{
    return static_cast<std::size_t>(seconds * rate);
}

} // namespace

TEST(NoteRenderer, PlaysEachKeyAtThePitchThatRootTuneRateAndKeyGive)
{
    const struct {
        std::uint8_t frequency; // record byte 35
        int root, key, periods; // periods in 4800 words
        std::uint8_t fineTune;
        double cents; // the fine tune's cents
        double outRate;
    } rows[] = {
        {0x00, 60, 60, 40, 64, 0, 44100},   {0x00, 60, 72, 40, 64, 0, 44100},  {0x00, 60, 48, 40, 64, 0, 48000},
        {0x01, 57, 64, 40, 127, 50, 44100}, {0x01, 57, 45, 40, 0, -51, 44100}, {0x02, 36, 55, 40, 96, 25, 48000},
        {0x03, 72, 91, 40, 32, -25, 44100}, {0x03, 72, 60, 40, 64, 0, 96000}, {0x02, 60, 77, 40, 65, 1, 22050},
        // Far from the root, where the converter's 256:1 is not enough on its own.
        {0x02, 24, 108, 1, 64, 0, 44100},   {0x02, 100, 28, 2000, 64, 0, 44100}, {0x00, 100, 40, 1200, 127, 50, 96000},
        // Key follow off (bit 6 of byte 35): the recorded pitch, with its fine tune, on every key.
        {0x40, 60, 84, 40, 64, 0, 44100},   {0x41, 60, 30, 40, 127, 50, 48000},
    };
    for (const auto& row : rows) {
        const bool follows = (row.frequency & 0x40) == 0;
        const double recorded = row.periods * rateOf(row.frequency) / 4800.0;
        const double expected = recorded * std::pow(2.0, (follows ? row.key - row.root : 0) / 12.0 + row.cents / 1200.0);
        SCOPED_TRACE("root " + std::to_string(row.root) + " key " + std::to_string(row.key) + " byte 35 "
                     + std::to_string(row.frequency) + " out " + std::to_string(row.outRate) + " Hz, expect "
                     + std::to_string(expected) + " Hz");
        const Multisound m = sineMultisound({4800, 127, row.root, 0, 4800, row.frequency, row.fineTune}, row.periods, 4800);
        const PlayableMultisound playable(m);
        const std::vector<float> x = renderHeldKey(playable, row.key, row.outRate, 3.5);
        EXPECT_NEAR(cents(peakHz(x, frames(0.1, row.outRate), 1u << 17, row.outRate), expected), 0.0, 1.0);
    }
}

TEST(NoteRenderer, LoopedSoundPlaysOnSeamlesslyLikeOneLongRecordingOfTheTone)
{
    // 7 periods in 300 words; the sound loops over words 1200-4200 of 4200. The same tone recorded
    // for 100000 words, unlooped, is what the loop must sound like: any seam or a loop point one
    // word off shows as a difference.
    const SoundShape looped{4200, 127, 60, 1200, 3000, 0x00};
    const SoundShape longTone{100000, 127, 60, 0, 0, 0x00};
    const PlayableMultisound loopSound(sineMultisound(looped, 7, 300, true));
    const PlayableMultisound reference(sineMultisound(longTone, 7, 300, false));
    for (const int key : {60, 67, 53}) {
        SCOPED_TRACE("key " + std::to_string(key));
        const std::vector<float> a = renderHeldKey(loopSound, key, 44100, 1.5);
        const std::vector<float> b = renderHeldKey(reference, key, 44100, 1.5);
        ASSERT_EQ(a.size(), b.size());
        float worst = 0;
        for (std::size_t i = 0; i < frames(1.5, 44100); ++i)
            worst = std::max(worst, std::fabs(a[i] - b[i]));
        EXPECT_LT(worst, 2e-3f); // a 12-bit step is 5e-4; the tone's peak is 0.73
        // And it keeps sounding: the same level in every 10 ms, long after the 0.13 s of samples.
        const double level = rmsDb(a, 0, frames(1.5, 44100));
        for (double t = 0.0; t + 0.01 <= 1.5; t += 0.01)
            ASSERT_NEAR(rmsDb(a, frames(t, 44100), frames(t + 0.01, 44100)), level, 0.1) << "at " << t << " s";
    }
}

TEST(NoteRenderer, SoundWithoutLoopFallsSilentAfterItsEnd)
{
    // 4000 words at 32 kHz: 0.125 s at the root, half that an octave up, twice that an octave down.
    const struct {
        int key;
        double seconds;
        bool loopSwitch;
        int loopLength;
    } rows[] = {{60, 0.125, false, 1000}, {72, 0.0625, false, 1000}, {48, 0.25, false, 1000}, {60, 0.125, true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE("key " + std::to_string(row.key) + (row.loopSwitch ? ", loop switch on, empty loop" : ""));
        const PlayableMultisound m(sineMultisound({4000, 127, 60, 1000, row.loopLength, 0x00}, 1, 40, row.loopSwitch));
        const std::vector<float> x = renderHeldKey(m, row.key, 44100, 1.0);
        EXPECT_GT(rmsDb(x, 0, frames(row.seconds - 0.005, 44100)), -6.0);
        EXPECT_EQ(peakAbs(x, frames(row.seconds + 0.005, 44100), x.size()), 0.0f);
    }
}

TEST(NoteRenderer, LevelFollowsTheExportsAttenuation)
{
    // Attenuation as SoundFont players apply the export's figure: 0.04 dB per centibel.
    const struct {
        std::uint8_t level;
        double db;
    } rows[] = {{64, 0.0}, {63, -0.92}, {48, -14.64}, {32, -29.24}, {1, -57.6}, {0, -57.6}, {100, 0.0}};
    const PlayableMultisound full(sineMultisound({4800, 127, 60, 0, 4800, 0x00, 64, 64}, 40, 4800));
    const double fullDb = rmsDb(renderHeldKey(full, 60, 44100, 1.0), frames(0.1, 44100), frames(0.9, 44100));
    for (const auto& row : rows) {
        const PlayableMultisound m(sineMultisound({4800, 127, 60, 0, 4800, 0x00, 64, row.level}, 40, 4800));
        const std::vector<float> x = renderHeldKey(m, 60, 44100, 1.0);
        EXPECT_NEAR(rmsDb(x, frames(0.1, 44100), frames(0.9, 44100)) - fullDb, row.db, 0.02) << "level " << int(row.level);
    }
    // Full level is the recorded level: the 0.73 peak of the words.
    EXPECT_NEAR(fullDb, 20 * std::log10(1500.0 / 2048.0 / std::sqrt(2.0)), 0.05);
}

TEST(NoteRenderer, PlaysTheSoundWhoseRangeHoldsTheKeyAndFadesOutOnRelease)
{
    // Three sounds a fifth apart in pitch at one root; only their ranges tell which one plays.
    Multisound m = makeMultisound("SPLIT", {{4800, 47, 60, 0, 4800}, {4800, 71, 60, 0, 4800}, {4800, 100, 60, 0, 4800}});
    m.mutablePcmData().clear();
    for (int s = 0; s < 3; ++s)
        for (int w = 0; w < 4800; ++w) {
            const int periods = 40 * (s + 2);
            const int u = 2048 + static_cast<int>(std::lround(1500.0 * std::sin(2.0 * std::numbers::pi * periods * w / 4800)));
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u & 0x1F) << 2));
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u >> 5) & 0x7F));
        }
    const PlayableMultisound playable(m);
    const struct {
        int key, sound;
    } rows[] = {{0, 0}, {47, 0}, {48, 1}, {60, 1}, {71, 1}, {72, 2}, {100, 2}, {101, -1}, {127, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE("key " + std::to_string(row.key));
        NoteRenderer renderer(44100);
        EXPECT_EQ(renderer.start(playable, row.key), row.sound >= 0);
        EXPECT_EQ(renderer.soundIndex(), row.sound);
        const std::vector<float> x = renderHeldKey(playable, row.key, 44100, 0.5);
        if (row.sound < 0) {
            EXPECT_EQ(peakAbs(x, 0, x.size()), 0.0f);
            continue;
        }
        const double recorded = 40.0 * (row.sound + 2) * 32000 / 4800;
        const double expected = recorded * std::pow(2.0, (row.key - 60) / 12.0);
        if (expected < 15000) {
            EXPECT_NEAR(cents(peakHz(x, 0, 1u << 14, 44100), expected), 0.0, 5.0);
        }
        // Held 0.5 s, then 20 ms of fade to nothing.
        ASSERT_EQ(x.size(), frames(0.52, 44100));
        EXPECT_GT(rmsDb(x, frames(0.49, 44100), frames(0.5, 44100)), -9.0);
        EXPECT_LT(rmsDb(x, x.size() - 10, x.size()), -40.0);
        EXPECT_LT(std::fabs(x.back()), 1e-3f);
    }
}

TEST(NoteRenderer, ExtremeKeysAndEmptySoundsRenderWithoutFault)
{
    const PlayableMultisound m(sineMultisound({480, 127, 64, 0, 480, 0x03}, 4, 480));
    const PlayableMultisound empty(makeMultisound("EMPTY", {{0, 127, 60, 0, 0}}));
    for (const int key : {0, 1, 126, 127}) {
        const std::vector<float> x = renderHeldKey(m, key, 44100, 0.2);
        for (const float s : x)
            ASSERT_TRUE(std::isfinite(s) && std::fabs(s) < 2.0f) << "key " << key;
        EXPECT_EQ(peakAbs(renderHeldKey(empty, key, 44100, 0.1), 0, 4410), 0.0f);
    }
}
