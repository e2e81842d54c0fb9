// SPDX-License-Identifier: GPL-3.0-or-later
// Exported files checked by real consumers: FluidSynth plays every SoundFont (measured as a
// listener hears it: pitch, level, loop and release), libsndfile reads every WAV file, and unzip
// tests every archive.
#include "ExportArchive.h"
#include "ExportFixtures.h"
#include "ZipReading.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// FluidSynth's log function is set for the whole process, so the messages land in a global. A test
// has to clear it before the calls whose messages it wants to judge.
std::vector<std::string> fluidMessages;

void collectFluidMessage(int level, const char* message, void*)
{
    // The level goes in front as a number, so an error reads "1: text"; the last test picks out
    // errors by that prefix.
    fluidMessages.push_back(std::to_string(level) + ": " + message);
}

int expectedRate(std::uint8_t byte35)
{
    // Only the low six bits choose the rate. The byte 0x43 used below leaves 3 after the mask,
    // which gives 48000.
    switch (byte35 & 0x3F) {
    case 0: return 32000;
    case 1: return 24000;
    case 2: return 16000;
    default: return 48000;
    }
}

// Returns stdout and stderr together, and sets status to what pclose reports, or to -1 if the
// command could not be started. That is a wait status, not a plain exit code, but 0 still means
// the command exited with 0.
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
    // Reads to the end of the output before closing, so a command that prints more than the pipe
    // holds is not cut off.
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
    // This leaves only the helper: the calling test is marked as skipped but runs on, and a later
    // failure in it still counts.
    GTEST_SKIP() << "unzip is not installed";
#endif
}

TEST(ExportConsumers, FluidSynthPlaysEveryZoneOfEverySoundFont)
{
    ScratchDirectory dir;
    const SystemImage image = makeVarietyImage();
    const std::string zip = dir.file("fonts.zip");
    ASSERT_EQ(exportSoundFontArchive(image, zip).entries, 3);
    expectUnzipPasses(zip);
    const auto entries = readZip(zip);
    ASSERT_EQ(entries.size(), 3u);

    // The handlers stay installed after this test. Lower levels are not collected, so they cannot
    // upset the check for an empty list.
    for (fluid_log_level level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN})
        fluid_set_log_function(level, collectFluidMessage, nullptr);
    for (std::size_t m = 0; m < entries.size(); ++m) {
        SCOPED_TRACE(entries[m].name);
        const std::string path = dir.file("font" + std::to_string(m) + ".sf2");
        writeTextFile(path, entries[m].data);

        // Cleared before the synth exists, so that messages from creating it, loading the font and
        // playing all count for this font alone.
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

        // Entry m of the archive is the font of multisound m, so its zones can be read from the
        // parameters of that multisound.
        const Multisound& multisound = *image.multisounds[m];
        int lowKey = 0;
        for (int i = 0; i < multisound.soundCount(); ++i) {
            // The sound records follow a 17-byte header and take 36 bytes each; the first byte of
            // a record is the highest key of its sound.
            const int topKey = multisound.params[17 + 36 * static_cast<std::size_t>(i)];
            // The zones adjoin, each starting one key above the previous top. With top keys 59 and
            // 95 the keys played are (0 + 59) / 2 = 29 and (60 + 95) / 2 = 77, both well within
            // their zones.
            const int key = (lowKey + topKey) / 2;
            lowKey = topKey + 1;
            std::vector<float> left(4410), right(4410);
            fluid_synth_noteon(synth, 0, key, 127);
            // Renders a tenth of a second, 4410 frames, with the left and right channels in arrays
            // of their own.
            fluid_synth_write_float(synth, static_cast<int>(left.size()), left.data(), 0, 1, right.data(), 0, 1);
            fluid_synth_all_sounds_off(synth, 0);
            std::vector<float> flush(44100);
            // A second of output is thrown away, so that no remainder of this note can lift the
            // peak of the next zone and hide a silent one. Both channels may share the buffer
            // because nobody reads it.
            fluid_synth_write_float(synth, 44100, flush.data(), 0, 1, flush.data(), 0, 1);
            float peak = 0;
            for (float s : left)
                peak = std::max(peak, std::fabs(s));
            // About 80 dB below full scale: this only asks whether the zone sounds at all, since
            // level and pitch have a test of their own.
            EXPECT_GT(peak, 1e-4f) << "zone " << i << " key " << key;
        }
        // The synth goes first because it uses the settings for as long as it lives.
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        EXPECT_EQ(fluidMessages, std::vector<std::string>{});
    }
}

// Pure sines with a whole number of periods in every loop, so that what FluidSynth renders can
// be measured as a listener hears it: its pitch, its level, and whether it holds until note-off.
struct SineSound {
    SoundShape shape;
    // Has to fit the loop length in the shape. At 32 kHz a 500 Hz sine takes 64 words per period,
    // so a loop of 1024 words holds exactly 16; a broken period would click at each repeat and
    // spoil the measurements.
    double hz; // frequency of the recorded sine
};

Multisound makeSineMultisound(const std::string& name, const std::vector<SineSound>& sounds, bool loopSwitch)
{
    std::vector<SoundShape> shapes;
    for (const auto& s : sounds)
        shapes.push_back(s.shape);
    // Supplies the parameter block. Only the sample data is replaced below, with the same number
    // of words per sound in the same order, so the lengths in the block still hold.
    Multisound m = makeMultisound(name, shapes, loopSwitch);
    m.mutablePcmData().clear();
    for (const auto& s : sounds) {
        const double rate = expectedRate(s.shape.frequency);
        for (int w = 0; w < s.shape.words; ++w) {
            // An unsigned 12-bit sample with its zero at 2048. The amplitude of 1500 keeps it
            // between 548 and 3548, so it cannot leave the range 0 to 4095.
            const int u = 2048 + static_cast<int>(std::lround(1500.0 * std::sin(2.0 * std::numbers::pi * s.hz * w / rate)));
            // The low five bits go first, shifted up by two, then the high seven, so both bytes
            // stay below 0x80. For 3548 they are 28 << 2 = 112 and 110.
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u & 0x1F) << 2));
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u >> 5) & 0x7F));
        }
    }
    return m;
}

constexpr double kRenderRate = 44100.0;

std::size_t at(double seconds)
{
    return static_cast<std::size_t>(seconds * kRenderRate);
}

// Rising zero crossings, placed between samples by linear interpolation.
double pitchHz(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    // Each crossing is a position in samples with a fraction: values of -1 and 3 at samples 10 and
    // 11 cross zero at 10.25. This makes the pitch far more exact than whole samples would.
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0 && x[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    // Silence has no crossings, so it gives 0 and fails a comparison with a real pitch.
    if (crossings.size() < 2)
        return 0;
    // There is one period fewer than crossings: 101 of them spread over 8820 samples give 100 *
    // 44100 / 8820 = 500 Hz.
    return static_cast<double>(crossings.size() - 1) * kRenderRate / (crossings.back() - crossings.front());
}

double rmsDb(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    // The tiny addend keeps the logarithm finite: pure silence comes out as -300 dB. The range
    // must not be empty, as its length is the divisor.
    return 10.0 * std::log10(sum / static_cast<double>(to - from) + 1e-30);
}

// One note held for `hold` seconds, then one second after its note-off.
std::vector<float> renderNote(const std::string& font, int key, double hold)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRenderRate);
    // Reverb and chorus would add to the level and leave a tail after the note, which the checks
    // for level and silence would pick up.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_set_channel_type(synth, 9, CHANNEL_TYPE_MELODIC);
    fluid_synth_bank_select(synth, 9, 0);
    const int id = fluid_synth_sfload(synth, font.c_str(), 1);
    // Starts out as zeros, so a font that fails to load returns silence, and the caller's pitch
    // and level checks then fail.
    std::vector<float> left(at(hold + 1.0)), right(left.size());
    if (id >= 0 && fluid_synth_program_select(synth, 0, id, 0, 0) == FLUID_OK) {
        fluid_synth_noteon(synth, 0, key, 127);
        fluid_synth_write_float(synth, static_cast<int>(at(hold)), left.data(), 0, 1, right.data(), 0, 1);
        fluid_synth_noteoff(synth, 0, key);
        // Taken as the difference from the buffer's length, not from another call for one second,
        // so rounding cannot make the two parts overrun the buffer.
        const int rest = static_cast<int>(left.size() - at(hold));
        fluid_synth_write_float(synth, rest, left.data() + at(hold), 0, 1, right.data() + at(hold), 0, 1);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return left;
}

TEST(ExportConsumers, FluidSynthPlaysEachSoundAtItsPitchAndLevelAndHoldsItsLoop)
{
    ScratchDirectory dir;
    // Sounds of 0.128 s each, looped over their second half; a one-second note must sustain.
    const std::vector<SineSound> sounds = {
        {{4096, 59, 48, 2048, 1024, 0x00, 64, 64}, 500.0},   // 32 kHz, root C3
        {{3072, 95, 72, 1536, 768, 0x01, 127, 48}, 500.0},   // 24 kHz, root C5, +50 cents, level 48
        {{6144, 127, 108, 3072, 1536, 0x43, 64, 64}, 1000.0}, // 48 kHz, the same pitch on every key
    };
    // The second multisound repeats the first sound with the loop switch off, so the two fonts
    // differ in looping but not in what was recorded.
    const SystemImage image = makeImage("Sines", {makeSineMultisound("SINES", sounds, true),
                                                  makeSineMultisound("ONESHOT", {sounds[0]}, false)});
    const std::string zip = dir.file("sines.zip");
    ASSERT_EQ(exportSoundFontArchive(image, zip).entries, 2);
    const auto entries = readZip(zip);
    ASSERT_EQ(entries.size(), 2u);
    const std::string looped = dir.file("looped.sf2"), oneShot = dir.file("oneshot.sf2");
    writeTextFile(looped, entries[0].data);
    writeTextFile(oneShot, entries[1].data);

    const double hold = 1.0;
    // The yardstick for the levels below: the first sound at its root key. The window begins at
    // 0.05 s to leave out the onset of the note.
    const double fullLevel = rmsDb(renderNote(looped, 48, hold), at(0.05), at(0.25));
    // 1200 cents make an octave, so 50 raise the pitch by a factor of about 1.0293: 500 Hz becomes
    // 514.65 Hz.
    const double cents50 = std::pow(2.0, 50.0 / 1200.0);
    // Pitch doubles with every 12 keys: key 36 lies an octave below the root 48 and halves 500 Hz
    // to 250. Keys 108 and 120 expect the same 1000 Hz because the third sound does not follow the
    // keyboard.
    const struct {
        int key;
        double hz;
        double levelDb; // relative to the sound at full level
    } rows[] = {
        {48, 500.0, 0.0},
        {36, 250.0, 0.0},
        {59, 500.0 * std::pow(2.0, 11.0 / 12.0), 0.0},
        // Level 48 is 366 cB of initial attenuation, which FluidSynth, like the EMU hardware the
        // format was made for, applies at 0.4: 14.6 dB.
        {72, 500.0 * cents50, -14.64},
        {84, 1000.0 * cents50, -14.64},
        {108, 1000.0, 0.0},
        {120, 1000.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("key " + std::to_string(row.key));
        const std::vector<float> x = renderNote(looped, row.key, hold);
        EXPECT_NEAR(pitchHz(x, at(0.05), at(0.25)), row.hz, row.hz * 0.001);
        // By now the recording itself has long run out, so this pitch comes from the loop alone.
        // The tolerance of 0.1 % is under two cents.
        EXPECT_NEAR(pitchHz(x, at(hold - 0.2), at(hold)), row.hz, row.hz * 0.001);
        const double early = rmsDb(x, at(0.05), at(0.25));
        EXPECT_NEAR(early - fullLevel, row.levelDb, 0.5);
        // The loop holds the level until note-off, with no gap in any 10 ms.
        for (double t = 0.05; t + 0.01 <= hold; t += 0.01)
            ASSERT_NEAR(rmsDb(x, at(t), at(t + 0.01)), early, 1.0) << "at " << t << " s";
        // Then the release fades it out over seconds rather than cutting it.
        const double afterOff = rmsDb(x, at(hold + 0.25), at(hold + 0.5));
        // The two limits together tell a fade from both a note that never ends and one that is cut
        // off.
        EXPECT_LT(afterOff, early - 1.0);
        EXPECT_GT(afterOff, early - 20.0);
    }

    // With the loop switch off the sound plays once: silent after its 0.128 s at the root key.
    const std::vector<float> once = renderNote(oneShot, 48, hold);
    // This window ends at 0.1 s, before the recording does, so an unlooped sound must be as loud
    // in it as the looped one.
    EXPECT_NEAR(rmsDb(once, at(0.02), at(0.1)), fullLevel, 1.0);
    EXPECT_LT(rmsDb(once, at(0.2), at(hold)), -100.0);
}

TEST(ExportConsumers, LibsndfileReadsEveryWaveFileAtItsRateAndLength)
{
    ScratchDirectory dir;
    const SystemImage image = makeVarietyImage();
    const std::string zip = dir.file("waves.zip");
    ASSERT_EQ(exportWaveArchive(image, zip).entries, 8);
    expectUnzipPasses(zip);
    const auto entries = readZip(zip);
    ASSERT_EQ(entries.size(), 8u);

    // Counts on across the multisounds, as the archive lists their sounds one after another.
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
            // With a null handle sf_strerror gives the reason why the last open failed.
            ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
            EXPECT_EQ(info.samplerate, expectedRate(record[35]));
            EXPECT_EQ(info.frames, static_cast<sf_count_t>(words));
            EXPECT_EQ(info.channels, 1);
            EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            // One element more than expected: asking for words + 1 samples and getting just words
            // shows that the file holds no extra ones.
            std::vector<short> samples(words + 1);
            EXPECT_EQ(sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size())), static_cast<sf_count_t>(words));
            sf_close(file);
            const std::size_t soundIndex = static_cast<std::size_t>(i);
            // The 12-bit words become signed 16-bit samples: 0 turns into -32768, 2048 into 0 and
            // 4095 into 32752.
            for (std::size_t w = 0; w < words; ++w)
                ASSERT_EQ(samples[w], (fixtureWord(soundIndex, w) - 2048) * 16) << "word " << w;
        }
    }
}

TEST(ExportConsumers, FluidSynthLoadsTheSoundFontOfAMultisoundWithoutSounds)
{
    ScratchDirectory dir;
    // A multisound without sounds still gets its font, whereas a System without multisounds gets
    // no archive.
    const SystemImage image = makeImage("Empty", {makeMultisound("NOSOUNDS", {})});
    const std::string zip = dir.file("empty.zip");
    ASSERT_EQ(exportSoundFontArchive(image, zip).entries, 1);
    const auto entries = readZip(zip);
    ASSERT_EQ(entries.size(), 1u);
    const std::string path = dir.file("empty.sf2");
    writeTextFile(path, entries[0].data);

    // Set again here, since this test may be run without the others.
    for (fluid_log_level level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN})
        fluid_set_log_function(level, collectFluidMessage, nullptr);
    fluidMessages.clear();
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    EXPECT_GE(fluid_synth_sfload(synth, path.c_str(), 1), 0);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    // Warnings that the font has no samples to play are its honest state; errors are not.
    std::vector<std::string> errors;
    // Levels 0 and 1 are FLUID_PANIC and FLUID_ERR. The synth is already deleted, so errors from
    // its clean-up are included.
    for (const auto& message : fluidMessages)
        if (message.rfind("0: ", 0) == 0 || message.rfind("1: ", 0) == 0)
            errors.push_back(message);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

} // namespace
