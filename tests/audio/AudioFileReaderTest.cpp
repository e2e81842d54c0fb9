// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the audio files that new sounds are made of: samples mixed to mono, and the root key,
// detune and first forward loop of the files' instrument data.
#include "AudioFileReader.h"
#include "AudioFixtures.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif
#include <sndfile.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::string errorOf(const std::string& path)
{
    try {
        AudioFileReader reader(path);
        reader.monoSamples(reader.frames());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// A file written by libsndfile (which writes no instrument data into AIFF files).
void writeWithLibsndfile(const std::string& path, int format, const std::vector<std::int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = 24000;
    info.channels = 1;
    info.format = format;
#ifdef _WIN32
    // The narrow sf_open reads the path in the ANSI code page; the paths here are UTF-8.
    SNDFILE* file = sf_wchar_open(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(), SFM_WRITE, &info);
#else
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
#endif
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

} // namespace

TEST(AudioFileReader, WavInstrumentDataAndStereoMixedToMono)
{
    fixtures::TempDir dir;
    WavSpec spec;
    spec.rate = 32000;
    spec.channels = 2;
    for (int i = 0; i < 100; ++i) {
        spec.samples.push_back(static_cast<std::int16_t>(i * 300));
        spec.samples.push_back(static_cast<std::int16_t>(-i * 100));
    }
    spec.rootKey = 69;
    spec.pitchFraction = 0x40000000; // a quarter of a semitone
    spec.loop = WavLoop{10, 19};
    const std::string path = dir.file("Bass \xC3\xA9 C2.wav"); // a UTF-8 name
    writeWav(path, spec);

    AudioFileReader reader(path);
    EXPECT_EQ(reader.sampleRate(), 32000);
    EXPECT_EQ(reader.channels(), 2);
    EXPECT_EQ(reader.frames(), 100u);
    EXPECT_EQ(reader.rootKey(), 69);
    EXPECT_EQ(reader.detuneCents(), -25) << "recorded a quarter semitone sharp: played 25 cents lower";
    ASSERT_TRUE(reader.loop());
    EXPECT_EQ(reader.loop()->start, 10u);
    EXPECT_EQ(reader.loop()->end, 20u) << "the smpl chunk's last frame 19 is inside the loop";

    const std::vector<float> mono = reader.monoSamples(50);
    ASSERT_EQ(mono.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_FLOAT_EQ(mono[static_cast<std::size_t>(i)], static_cast<float>(i * 100) / 32768.0f) << i;
    EXPECT_EQ(reader.monoSamples(1000).size(), 100u) << "never more than the file holds";
}

TEST(AudioFileReader, AiffInstrumentDataAndFlacWithout)
{
    fixtures::TempDir dir;
    const std::vector<std::int16_t> samples = sineSamples(1000, 24000, 2400);
    writeBytes(dir.file("a.aiff"), aiffBytes(AiffSpec{24000, samples, 48, -10, 240, 480}));
    writeWithLibsndfile(dir.file("b.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, samples);

    AudioFileReader aiff(dir.file("a.aiff"));
    EXPECT_EQ(aiff.sampleRate(), 24000);
    EXPECT_EQ(aiff.frames(), samples.size());
    EXPECT_EQ(aiff.rootKey(), 48);
    EXPECT_EQ(aiff.detuneCents(), -10);
    ASSERT_TRUE(aiff.loop());
    EXPECT_EQ(aiff.loop()->start, 240u);
    EXPECT_EQ(aiff.loop()->end, 480u) << "markers lie between frames: the end marker is past the loop";
    EXPECT_FLOAT_EQ(aiff.monoSamples(10)[7], static_cast<float>(samples[7]) / 32768.0f);

    AudioFileReader flac(dir.file("b.flac"));
    EXPECT_EQ(flac.sampleRate(), 24000);
    EXPECT_FALSE(flac.rootKey());
    EXPECT_FALSE(flac.loop());
    const std::vector<float> mono = flac.monoSamples(flac.frames());
    ASSERT_EQ(mono.size(), samples.size());
    EXPECT_FLOAT_EQ(mono[6], static_cast<float>(samples[6]) / 32768.0f);
}

TEST(AudioFileReader, RefusalsNameTheFile)
{
    fixtures::TempDir dir;
    fixtures::writeFile(dir.file("text.wav"), ByteVector{'n', 'o', ' ', 'a', 'u', 'd', 'i', 'o'});
    writeWav(dir.file("empty.wav"), WavSpec{});

    // The system's reason, in its own words.
#ifdef _WIN32
    EXPECT_TRUE(errorOf(dir.file("missing.wav")).starts_with("Unable to open the audio file " + dir.file("missing.wav") + ": "));
#else
    EXPECT_EQ(errorOf(dir.file("missing.wav")),
              "Unable to open the audio file " + dir.file("missing.wav") + ": No such file or directory.");
#endif
    EXPECT_EQ(errorOf(dir.file("text.wav")).rfind("The file " + dir.file("text.wav")
                                                      + " is no audio file that Tabrel reads (WAV, AIFF or FLAC)",
                                                  0),
              0u);
    EXPECT_EQ(errorOf(dir.file("empty.wav")), "The audio file " + dir.file("empty.wav") + " holds no samples.");
    EXPECT_EQ(errorOf(dir.file("text.wav")).find(".."), std::string::npos) << "one full stop";

    // A FIFO would wait for a writer, and a device never ends: only regular files are read.
#ifdef _WIN32
    // Windows has no FIFO; its devices have names of their own. CON would wait for typing: it is
    // refused too (as not a regular file where a console opens, and by the system where none is).
    for (const std::string& path : {std::string("NUL"), dir.path().string()})
        EXPECT_EQ(errorOf(path), "Unable to open the audio file " + path + ": it is not a regular file.");
    EXPECT_TRUE(errorOf("CON").starts_with("Unable to open the audio file CON: "));
#else
    ASSERT_EQ(::mkfifo(dir.file("fifo.wav").c_str(), 0600), 0);
    ::alarm(20); // a read that blocks fails the test instead of hanging it
    for (const std::string& path : {dir.file("fifo.wav"), std::string("/dev/zero"), dir.path().string()})
        EXPECT_EQ(errorOf(path), "Unable to open the audio file " + path + ": it is not a regular file.");
    ::alarm(0);
#endif
}

// What a file's header or instrument data says beyond its samples is taken as far as the samples
// go, each time with a note for a warning; loops of every kind and key ranges are read.
TEST(AudioFileReader, ReadsWhatIsThereAndSaysWhereTheHeaderClaimsMore)
{
    fixtures::TempDir dir;
    const struct {
        const char* name;
        std::uint32_t extraDataBytes;
        std::optional<WavLoop> loop;
        std::uint32_t loopType;
        std::optional<std::pair<int, int>> instKeys;
        std::vector<std::string> notes;
        std::optional<SourceLoop> readLoop;
        std::optional<KeyRange> keys;
    } cases[] = {
        {"cut short", 2000, std::nullopt, 0, std::nullopt,
         {"the file is cut short: its header declares 1600 frames, 600 follow; those are imported"}, std::nullopt,
         std::nullopt},
        {"loop past the end", 0, WavLoop{100, 5000}, 0, std::nullopt,
         {"its loop ends at frame 5001, past its 600 frames; it is cut at the last frame"}, SourceLoop{100, 600},
         std::nullopt},
        {"ping-pong", 0, WavLoop{100, 199}, 1, std::nullopt, {}, SourceLoop{100, 200, LoopKind::PingPong}, std::nullopt},
        {"backward", 0, WavLoop{100, 199}, 2, std::nullopt, {}, SourceLoop{100, 200, LoopKind::Backward}, std::nullopt},
        {"an inst chunk's keys", 0, WavLoop{100, 199}, 0, std::pair{40, 50}, {}, SourceLoop{100, 200}, KeyRange{40, 50}},
        {"an inst chunk of every key", 0, std::nullopt, 0, std::pair{0, 127}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        WavSpec spec;
        spec.samples = sineSamples(441, 44100, 600);
        if (c.loop)
            spec.rootKey = 60;
        spec.loop = c.loop;
        spec.loopType = c.loopType;
        spec.instKeys = c.instKeys;
        spec.extraDataBytes = c.extraDataBytes;
        writeWav(dir.file("f.wav"), spec);
        AudioFileReader reader(dir.file("f.wav"));
        EXPECT_EQ(reader.frames(), 600u) << c.name;
        EXPECT_EQ(reader.monoSamples(600).size(), 600u) << c.name;
        EXPECT_EQ(reader.readingNotes(), c.notes) << c.name;
        EXPECT_EQ(reader.loop().has_value(), c.readLoop.has_value()) << c.name;
        if (reader.loop() && c.readLoop) {
            EXPECT_EQ(reader.loop()->start, c.readLoop->start) << c.name;
            EXPECT_EQ(reader.loop()->end, c.readLoop->end) << c.name;
            EXPECT_EQ(reader.loop()->kind, c.readLoop->kind) << c.name;
        }
        EXPECT_EQ(reader.keyRange(), c.keys) << c.name;
        if (c.instKeys && !c.loop) {
            EXPECT_EQ(reader.rootKey(), 60) << "an inst chunk's note is the root key of a file without smpl";
        }
    }

    // An AIFF file cut inside its sound data (its last chunk).
    const std::string aiff = aiffBytes(AiffSpec{24000, sineSamples(1000, 24000, 2400), 48, 0, 240, 480});
    writeBytes(dir.file("cut.aiff"), aiff.substr(0, aiff.size() - 400));
    AudioFileReader cut(dir.file("cut.aiff"));
    EXPECT_EQ(cut.frames(), 2200u);
    EXPECT_EQ(cut.readingNotes(), std::vector<std::string>{"the file is cut short: its header declares 2400 frames, 2200 "
                                                           "follow; those are imported"});
}
