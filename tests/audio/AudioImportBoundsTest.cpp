// SPDX-License-Identifier: GPL-3.0-or-later
// An audio file whose instrument data puts its loop past the end of its samples imports as the
// same file with its loop ending at its last sample (not as one without a loop, which is what
// the layout makes of a loop that ends past the samples), or without a loop when it starts past
// them; nothing beyond the samples is read.
#include "AudioFileReader.h"
#include "AudioFixtures.h"
#include "FileFixtures.h"
#include "MultisoundImport.h"

#include <gtest/gtest.h>

namespace {

Multisound imported(const std::string& path)
{
    MultisoundImport import({path}, {});
    return import.build("BOUNDS  ", import.wordsAtEachRate().back().rate, 0);
}

TEST(AudioImportBounds, ALoopPastTheEndOfTheSamplesIsCutToThem)
{
    fixtures::TempDir dir;
    const std::vector<std::int16_t> tone = sineSamples(441, 24000, 300);
    const auto wav = [&](std::optional<WavLoop> loop) {
        WavSpec spec;
        spec.rate = 24000;
        spec.samples = tone;
        spec.rootKey = 60;
        spec.loop = loop;
        return wavBytes(spec);
    };
    const auto aiff = [&](std::uint32_t end) {
        AiffSpec spec;
        spec.samples = tone;
        spec.loopStart = 100;
        spec.loopEnd = end;
        return aiffBytes(spec);
    };
    const struct {
        const char* name;
        std::string pastTheEnd, toTheEnd;
    } rows[] = {
        {"WAV, smpl loop", wav(WavLoop{100, 4999}), wav(WavLoop{100, 299})},
        {"AIFF, INST sustain loop", aiff(5000), aiff(300)},
        // Nothing of such a loop is there: the sound plays once, as a file without one does.
        {"WAV, smpl loop that starts past the end", wav(WavLoop{10000, 19999}), wav(std::nullopt)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(dir.file("past"), row.pastTheEnd);
        writeBytes(dir.file("end"), row.toTheEnd);
        {
            AudioFileReader file(dir.file("past"));
            ASSERT_EQ(file.frames(), 300u);
            ASSERT_TRUE(file.loop());
        }
        const Multisound past = imported(dir.file("past"));
        const Multisound toTheEnd = imported(dir.file("end"));
        EXPECT_EQ(past.params, toTheEnd.params);
        EXPECT_EQ(past.pcmData(), toTheEnd.pcmData());
    }
}

} // namespace
