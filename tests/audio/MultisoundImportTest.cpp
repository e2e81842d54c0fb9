// SPDX-License-Identifier: GPL-3.0-or-later
// A multisound made of audio files: the sounds placed by their root keys, resampled to one rate
// with loops that repeat without a seam, quantised to 12 bits.
#include "AudioFixtures.h"
#include "FileFixtures.h"
#include "MultisoundImport.h"
#include "SplitValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Frequency of a sampled sine from its rising zero crossings, interpolated between words.
double frequencyOf(const std::vector<double>& x, double rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

std::vector<double> centred(const std::vector<std::uint16_t>& words, std::size_t from, std::size_t to)
{
    std::vector<double> x;
    for (std::size_t i = from; i < to; ++i)
        x.push_back(words[i] - 2048.0);
    return x;
}

double cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}

// The largest |second difference| of the words, over the loop played twice, at the seam and inside.
std::pair<double, double> seamAndInside(const NewSound& sound)
{
    std::vector<double> played = centred(sound.words, sound.loop->start, sound.loop->start + sound.loop->length);
    played.insert(played.end(), played.begin(), played.end());
    const std::size_t seam = sound.loop->length;
    double inside = 0;
    for (std::size_t i = 1; i + 1 < seam; ++i)
        inside = std::max(inside, std::abs(played[i + 1] - 2 * played[i] + played[i - 1]));
    double atSeam = 0;
    for (std::size_t i = seam - 1; i <= seam; ++i)
        atSeam = std::max(atSeam, std::abs(played[i + 1] - 2 * played[i] + played[i - 1]));
    return {atSeam, inside};
}

// 441 Hz (a period of 100 frames at 44.1 kHz) after `silence` frames of silence, `frames` long.
std::vector<std::int16_t> tone441(std::size_t frames, std::size_t silence = 0)
{
    std::vector<std::int16_t> samples = sineSamples(441, 44100, frames - silence);
    samples.insert(samples.begin(), silence, 0);
    return samples;
}

MultisoundImport::Options withFallback(int key)
{
    MultisoundImport::Options options;
    options.fallbackRootKey = key;
    return options;
}

} // namespace

TEST(MultisoundImport, LoopedSoundRepeatsWithoutASeamAtTheNewRate)
{
    fixtures::TempDir dir;
    WavSpec spec;
    spec.samples = tone441(6000, 1000); // silence first: the converter's view of the loop's start differs
    spec.rootKey = 69;
    spec.loop = WavLoop{1000, 1999}; // ten periods
    writeWav(dir.file("tone.wav"), spec);

    AudioFileReader file(dir.file("tone.wav"));
    for (const int rate : {32000, 24000, 16000, 48000}) {
        SCOPED_TRACE(rate);
        const NewSound sound = MultisoundImport::convertSound(file, 69, 0, file.loop(), rate, 1);
        const std::size_t loopWords = static_cast<std::size_t>(std::llround(1000.0 * rate / 44100));
        ASSERT_TRUE(sound.loop);
        EXPECT_EQ(sound.loop->length, loopWords);
        EXPECT_EQ(sound.loop->start, static_cast<std::size_t>(std::llround(1000.0 * loopWords / 1000)));
        EXPECT_EQ(sound.words.size(), sound.loop->start + loopWords) << "the sound ends with its loop";

        const auto [atSeam, inside] = seamAndInside(sound);
        EXPECT_LE(atSeam, inside + 3) << "the loop's end runs into its start as smoothly as anywhere inside";

        // Ten periods in the loop's words, played at the rate with the fine tune: 441 Hz.
        const double loopHz = 10.0 * rate / static_cast<double>(loopWords);
        const double tuneCents = std::round((sound.fineTune - 64) * 50.0 / 63.0);
        EXPECT_NEAR(cents(loopHz, 441) + tuneCents, 0.0, 0.5);
    }
}

TEST(MultisoundImport, UnloopedSoundKeepsItsPitchAndLength)
{
    fixtures::TempDir dir;
    WavSpec spec;
    spec.samples = tone441(44100);
    writeWav(dir.file("a.wav"), spec);
    AudioFileReader file(dir.file("a.wav"));
    const NewSound sound = MultisoundImport::convertSound(file, 60, 0, std::nullopt, 24000, 1);
    EXPECT_EQ(sound.words.size(), 24000u);
    EXPECT_FALSE(sound.loop);
    EXPECT_EQ(sound.fineTune, 64);
    EXPECT_NEAR(cents(frequencyOf(centred(sound.words, 1000, 23000), 24000), 441), 0.0, 0.2);
}

TEST(MultisoundImport, SameRateCopiesTheSamplesAndSilenceStaysWithinADitherStep)
{
    fixtures::TempDir dir;
    WavSpec spec;
    spec.rate = 32000;
    spec.samples = sineSamples(500, 32000, 3200);
    spec.samples.insert(spec.samples.end(), 3200, 0);
    spec.rootKey = 60;
    spec.pitchFraction = 0x20000000; // recorded 12.5 cents sharp
    spec.loop = WavLoop{640, 1279};
    writeWav(dir.file("b.wav"), spec);
    AudioFileReader file(dir.file("b.wav"));

    const NewSound looped = MultisoundImport::convertSound(file, 60, file.detuneCents(), file.loop(), 32000, 1);
    EXPECT_EQ(looped.loop, (WordLoop{640, 640}));
    EXPECT_EQ(looped.words.size(), 1280u);
    EXPECT_EQ(looped.fineTune, fineTuneForCents(-12.5));
    for (std::size_t i = 0; i < looped.words.size(); ++i)
        EXPECT_LT(std::abs(looped.words[i] - (spec.samples[i] / 16.0 + 2048)), 1.5) << i;

    const NewSound whole = MultisoundImport::convertSound(file, 60, 0, std::nullopt, 32000, 1);
    EXPECT_EQ(whole.words.size(), 6400u);
    for (std::size_t i = 3200; i < 6400; ++i)
        EXPECT_LE(std::abs(whole.words[i] - 2048), 1) << "silence dithered by less than a step either way";
}

TEST(MultisoundImport, PlacesTheFilesByRootKey)
{
    fixtures::TempDir dir;
    WavSpec plain;
    plain.samples = tone441(441);
    writeWav(dir.file("Cello C3.wav"), plain);
    writeWav(dir.file("060.wav"), plain);
    WavSpec withRoot = plain;
    withRoot.rootKey = 69;
    withRoot.loop = WavLoop{100, 199};
    writeWav(dir.file("Flute C1.wav"), withRoot); // the instrument data's key wins over the name's
    const std::vector<std::string> files = {dir.file("060.wav"), dir.file("Flute C1.wav"), dir.file("Cello C3.wav")};

    MultisoundImport import(files, {});
    ASSERT_EQ(import.soundCount(), 3u);
    const std::vector<RateNeed> needs = import.wordsAtEachRate();
    ASSERT_EQ(needs.size(), 4u);
    EXPECT_EQ(needs[0].rate, 48000);
    EXPECT_EQ(needs[0].words, 480u + 480u + 218u) << "two whole sounds and one that ends with its loop";
    EXPECT_EQ(needs[3].rate, 16000);
    EXPECT_EQ(needs[3].words, 160u + 160u + 72u);

    const Multisound m = import.build("WINDS   ", 16000, 2);
    ASSERT_EQ(m.soundCount(), 3);
    const struct {
        int root, top;
    } expected[] = {{48, 53}, {60, 64}, {69, 127}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.params[17 + 36 * i + 1], expected[i].root) << i;
        EXPECT_EQ(m.params[17 + 36 * i], expected[i].top) << i;
    }
    EXPECT_EQ(m.params[0], 2);
    EXPECT_EQ(m.params[15], 0x43) << "one sound loops: the loop switch is on";
    EXPECT_EQ(m.lengthInWords(), 392);
    EXPECT_EQ(import.notes(), (std::vector<std::string>{
                                  "Flute C1.wav: its instrument data gives the root key A4, its name C1; A4, the "
                                  "instrument data's, is used",
                                  "Cello C3.wav: it has no loop, but the multisound loops; its sound holds its last sample",
                                  "060.wav: it has no loop, but the multisound loops; its sound holds its last sample",
                                  "Flute C1.wav: the 241 frames after its loop are left out; a looping sound never plays them",
                              }));

    MultisoundImport::Options noLoops;
    noLoops.loops = false;
    MultisoundImport unlooped(files, noLoops);
    EXPECT_EQ(unlooped.notes().size(), 1u) << "only the root key's";
    EXPECT_EQ(unlooped.build("WINDS   ", 16000, 0).params[15], 3) << "--no-loop: loop switch off";
}

TEST(MultisoundImport, RefusesFilesItCannotPlace)
{
    fixtures::TempDir dir;
    WavSpec plain;
    plain.samples = tone441(100);
    writeWav(dir.file("nameless.wav"), plain);
    writeWav(dir.file("Piano A4.wav"), plain);
    writeWav(dir.file("069.wav"), plain);
    std::vector<std::string> seventeen(17, dir.file("Piano A4.wav"));

    const struct {
        const char* name;
        std::vector<std::string> files;
        MultisoundImport::Options options;
        std::string error;
    } cases[] = {
        {"no root key", {dir.file("Piano A4.wav"), dir.file("nameless.wav")}, {},
         "The root key of " + dir.file("nameless.wav") + " is not known: its file holds no instrument data and its "
         "name no key such as \"C4\" or \"060\". Give one with --root."},
        {"one root key twice", {dir.file("Piano A4.wav"), dir.file("069.wav")}, {},
         "The files " + dir.file("Piano A4.wav") + " and " + dir.file("069.wav")
             + " both have the root key A4; each sound of a multisound needs a root key of its own."},
        {"the fallback clashes with a name", {dir.file("nameless.wav"), dir.file("069.wav")}, withFallback(69),
         "The files " + dir.file("nameless.wav") + " and " + dir.file("069.wav")
             + " both have the root key A4; each sound of a multisound needs a root key of its own."},
        {"seventeen files", seventeen, {}, "A DSS-1 multisound holds at most 16 sounds; 17 files were given."},
        {"no file", {}, {}, "A multisound needs at least one audio file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { MultisoundImport(c.files, c.options); }), c.error) << c.name;

    MultisoundImport fallingBack({dir.file("nameless.wav")}, withFallback(40));
    EXPECT_EQ(fallingBack.build("X       ", 32000, 0).params[17 + 1], 40);
}
