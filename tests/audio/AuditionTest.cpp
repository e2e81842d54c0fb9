// SPDX-License-Identifier: GPL-3.0-or-later
#include "Audition.h"
#include "Measure.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const PlayableMultisound> looping(int topKey = 127)
{
    return std::make_shared<const PlayableMultisound>(makeMultisound("LOOP", {{2000, topKey, 60, 0, 2000}}, true));
}

std::vector<float> block(Audition& audition, std::size_t frames = 2205)
{
    std::vector<float> out(frames, 1.0f); // render must overwrite, not add to, what was there
    audition.render(out.data(), out.size());
    return out;
}

} // namespace

TEST(Audition, PlaysKeysWhileTheyAreHeldAndStopsThemWhenLetGo)
{
    Audition audition;
    audition.prepare(44100);
    EXPECT_EQ(peakAbs(block(audition), 0, 2205), 0.0f);

    audition.setMultisound(looping(72));
    audition.keyDown(60);
    const double one = rmsDb(block(audition), 0, 2205);
    EXPECT_GT(one, -10.0);
    for (int i = 0; i < 20; ++i) // a looped sound keeps sounding while held
        EXPECT_NEAR(rmsDb(block(audition), 0, 2205), one, 1.0);

    audition.keyDown(64); // two keys sound together
    EXPECT_GT(rmsDb(block(audition), 0, 2205), one + 1.0);
    audition.keyUp(60);
    audition.keyUp(64);
    block(audition, 882); // the 20 ms fade
    EXPECT_EQ(peakAbs(block(audition), 0, 2205), 0.0f);

    audition.keyDown(100); // above the multisound's top key: nothing plays it
    EXPECT_EQ(peakAbs(block(audition), 0, 2205), 0.0f);
}

TEST(Audition, ANewMultisoundSilencesTheOldOnesNotesAndNothingPlaysNothing)
{
    Audition audition;
    audition.prepare(48000);
    audition.setMultisound(looping());
    audition.keyDown(60);
    EXPECT_GT(rmsDb(block(audition), 0, 2205), -10.0);

    audition.setMultisound(looping()); // swapped while a key sounds
    EXPECT_EQ(peakAbs(block(audition), 0, 2205), 0.0f);
    audition.keyDown(62);
    EXPECT_GT(rmsDb(block(audition), 0, 2205), -10.0);

    audition.setMultisound(nullptr);
    audition.keyDown(62);
    EXPECT_EQ(peakAbs(block(audition), 0, 2205), 0.0f);

    // Many changes between two blocks, and more keys than voices: nothing leaks or breaks.
    for (int i = 0; i < 40; ++i)
        audition.setMultisound(looping());
    for (int key = 30; key < 60; ++key)
        audition.keyDown(key);
    const std::vector<float> x = block(audition);
    EXPECT_GT(rmsDb(x, 0, x.size()), -10.0);
    audition.allKeysUp();
    block(audition);
    EXPECT_EQ(peakAbs(block(audition), 0, 2205), 0.0f);
}
