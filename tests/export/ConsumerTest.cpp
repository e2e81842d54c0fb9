// Exported files checked by real consumers: FluidSynth plays every SoundFont, libsndfile reads
// every WAV file, and unzip tests every archive.
#include "ExportArchive.h"
#include "ExportFixtures.h"
#include "ZipReading.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>

namespace {

std::vector<std::string> fluidMessages;

void collectFluidMessage(int level, const char* message, void*)
{
    fluidMessages.push_back(std::to_string(level) + ": " + message);
}

int expectedRate(std::uint8_t byte35)
{
    switch (byte35 & 0x3F) {
    case 0: return 32000;
    case 1: return 24000;
    case 2: return 16000;
    default: return 48000;
    }
}

std::string runCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

void expectUnzipPasses(const std::string& zip)
{
#ifdef TABREL_UNZIP
    int status = 0;
    const std::string output = runCommand(std::string(TABREL_UNZIP) + " -t '" + zip + "'", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
#else
    GTEST_SKIP() << "unzip is not installed";
#endif
}

TEST(ExportConsumers, FluidSynthPlaysEveryZoneOfEverySoundFont)
{
    ScratchDirectory dir;
    const SystemImage image = makeVarietyImage();
    const std::string zip = dir.file("fonts.zip");
    ASSERT_EQ(exportSoundFontArchive(image, zip), 3);
    expectUnzipPasses(zip);
    const auto entries = readZip(zip);
    ASSERT_EQ(entries.size(), 3u);

    for (fluid_log_level level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN})
        fluid_set_log_function(level, collectFluidMessage, nullptr);
    for (std::size_t m = 0; m < entries.size(); ++m) {
        SCOPED_TRACE(entries[m].name);
        const std::string path = dir.file("font" + std::to_string(m) + ".sf2");
        writeTextFile(path, entries[m].data);

        fluidMessages.clear();
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
        fluid_synth_t* synth = new_fluid_synth(settings);
        // Channel 10 would look for a drum kit (bank 128), which a melodic font has not got.
        fluid_synth_set_channel_type(synth, 9, CHANNEL_TYPE_MELODIC);
        fluid_synth_bank_select(synth, 9, 0);
        const int font = fluid_synth_sfload(synth, path.c_str(), 1);
        ASSERT_GE(font, 0);
        EXPECT_EQ(fluid_synth_program_select(synth, 0, font, 0, 0), FLUID_OK);

        const Multisound& multisound = *image.multisounds[m];
        int lowKey = 0;
        for (int i = 0; i < multisound.soundCount(); ++i) {
            const int topKey = multisound.params[17 + 36 * static_cast<std::size_t>(i)];
            const int key = (lowKey + topKey) / 2;
            lowKey = topKey + 1;
            std::vector<float> left(4410), right(4410);
            fluid_synth_noteon(synth, 0, key, 127);
            fluid_synth_write_float(synth, static_cast<int>(left.size()), left.data(), 0, 1, right.data(), 0, 1);
            fluid_synth_all_sounds_off(synth, 0);
            std::vector<float> flush(44100);
            fluid_synth_write_float(synth, 44100, flush.data(), 0, 1, flush.data(), 0, 1);
            float peak = 0;
            for (float s : left)
                peak = std::max(peak, std::fabs(s));
            EXPECT_GT(peak, 1e-4f) << "zone " << i << " key " << key;
        }
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        EXPECT_EQ(fluidMessages, std::vector<std::string>{});
    }
}

TEST(ExportConsumers, LibsndfileReadsEveryWaveFileAtItsRateAndLength)
{
    ScratchDirectory dir;
    const SystemImage image = makeVarietyImage();
    const std::string zip = dir.file("waves.zip");
    ASSERT_EQ(exportWaveArchive(image, zip), 8);
    expectUnzipPasses(zip);
    const auto entries = readZip(zip);
    ASSERT_EQ(entries.size(), 8u);

    std::size_t entry = 1; // after LoopInfo.txt
    for (const auto& multisound : image.multisounds) {
        for (int i = 0; i < multisound->soundCount(); ++i, ++entry) {
            SCOPED_TRACE(entries[entry].name);
            const std::uint8_t* record = multisound->params.data() + 17 + 36 * static_cast<std::size_t>(i);
            const std::size_t words = static_cast<std::size_t>(readSplitValue(record + 5));
            const std::string path = dir.file("sound.wav");
            writeTextFile(path, entries[entry].data);

            SF_INFO info{};
            SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
            EXPECT_EQ(info.samplerate, expectedRate(record[35]));
            EXPECT_EQ(info.frames, static_cast<sf_count_t>(words));
            EXPECT_EQ(info.channels, 1);
            EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            std::vector<short> samples(words + 1);
            EXPECT_EQ(sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size())), static_cast<sf_count_t>(words));
            sf_close(file);
            const std::size_t soundIndex = static_cast<std::size_t>(i);
            for (std::size_t w = 0; w < words; ++w)
                ASSERT_EQ(samples[w], (fixtureWord(soundIndex, w) - 2048) * 16) << "word " << w;
        }
    }
}

} // namespace
