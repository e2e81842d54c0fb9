// SPDX-License-Identifier: GPL-3.0-or-later
// A multisound made of audio files: the sounds placed by their root keys, resampled to one rate
// with loops that repeat without a seam, quantised to 12 bits.
#include "AudioFixtures.h"
#include "FileFixtures.h"
#include "Measure.h"
#include "MultisoundImport.h"
#include "SoundTuning.h"
#include "SplitValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Runs sounds through MultisoundImport and reads the outcome back from the packed result. Most
// tests write WAV files into a temporary folder, and one supplies sources held in memory; they
// convert a single sound with convertSound, or construct an import and call build with a name, a
// rate and a number that lands in params[0]. wordsOf and loopOf unpack the words and loop of a
// built sound, and its keys are read from params at 17 + 36 * i. The constructor settles the root
// keys and refuses bad sets, while build can add notes of its own, such as clipping, so those are
// read after it.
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
            // A straight line between the two words gives the moment of the crossing: going from
            // -1 to 3, it lies a quarter of a step after the first word.
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // n crossings enclose n - 1 periods. With fewer than two there is no period to measure, and
    // the result is 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// Word 2048, the middle of the 12-bit range, becomes 0. The range from..to must lie within the
// words, as nothing here checks it.
std::vector<double> centred(const std::vector<std::uint16_t>& words, std::size_t from, std::size_t to)
{
    std::vector<double> x;
    for (std::size_t i = from; i < to; ++i)
        x.push_back(words[i] - 2048.0);
    return x;
}

// The largest |second difference| of the words, over the loop played twice, at the seam and inside.
std::pair<double, double> seamAndInside(const NewSound& sound)
{
    // The sound must have a loop of at least two words, or the indices below leave the vector.
    std::vector<double> played = centred(sound.words, sound.loop->start, sound.loop->start + sound.loop->length);
    played.insert(played.end(), played.begin(), played.end());
    const std::size_t seam = sound.loop->length;
    double inside = 0;
    // Ends at seam - 2, whose right neighbour is the last word of the first pass, so no difference
    // counted here reaches across the seam.
    for (std::size_t i = 1; i + 1 < seam; ++i)
        inside = std::max(inside, std::abs(played[i + 1] - 2 * played[i] + played[i - 1]));
    double atSeam = 0;
    // These two differences, centred on the last word of one pass and the first of the next, take
    // words from both passes. A jump at the seam shows up here and not in the value for the
    // inside.
    for (std::size_t i = seam - 1; i <= seam; ++i)
        atSeam = std::max(atSeam, std::abs(played[i + 1] - 2 * played[i] + played[i - 1]));
    return {atSeam, inside};
}

// 441 Hz (a period of 100 frames at 44.1 kHz) after `silence` frames of silence, `frames` long.
std::vector<std::int16_t> tone441(std::size_t frames, std::size_t silence = 0)
{
    // The silence counts towards frames and must not be longer, since the subtraction is unsigned.
    std::vector<std::int16_t> samples = sineSamples(441, 44100, frames - silence);
    samples.insert(samples.begin(), silence, 0);
    return samples;
}

// The 12-bit words of sound i of a multisound, as the DSS-1 reads them.
std::vector<int> wordsOf(const Multisound& m, int i)
{
    const Sound sound = m.extractSound(static_cast<std::uint8_t>(i));
    std::vector<int> words;
    // A word takes two bytes: the low five bits first, shifted up by two, then the high seven. The
    // bytes 4 and 64 give 64 * 32 + 1 = 2049. A single byte left at the end is ignored.
    for (std::size_t k = 0; k + 1 < sound.pcmData.size(); k += 2)
        words.push_back(sound.pcmData[k + 1] << 5 | sound.pcmData[k] >> 2);
    return words;
}

WordLoop loopOf(const Multisound& m, int i)
{
    // The sound's record holds the loop's start at byte 23 and its length at byte 29, both counted
    // in words.
    const Sound sound = m.extractSound(static_cast<std::uint8_t>(i));
    return {static_cast<std::size_t>(readSplitValue(sound.record.data() + 23)),
            static_cast<std::size_t>(readSplitValue(sound.record.data() + 29))};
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
        // A loop has a whole number of words: at 32000 Hz its 1000 frames come to 725.6, which is
        // rounded to 726.
        const std::size_t loopWords = static_cast<std::size_t>(std::llround(1000.0 * rate / 44100));
        ASSERT_TRUE(sound.loop);
        EXPECT_EQ(sound.loop->length, loopWords);
        // The start scales by the rounded loop's ratio, 726 / 1000 at 32000 Hz, and not by that of
        // the rates. One ratio for the whole sound is what keeps exactly ten periods in the loop.
        EXPECT_EQ(sound.loop->start, static_cast<std::size_t>(std::llround(1000.0 * loopWords / 1000)));
        EXPECT_EQ(sound.words.size(), sound.loop->start + loopWords) << "the sound ends with its loop";

        const auto [atSeam, inside] = seamAndInside(sound);
        // The margin of 3 leaves room for the rounding of words to 12 bits, which disturbs the
        // differences inside and at the seam alike.
        EXPECT_LE(atSeam, inside + 3) << "the loop's end runs into its start as smoothly as anywhere inside";

        // Ten periods in the loop's words, played at the rate with the fine tune: 441 Hz.
        const double loopHz = 10.0 * rate / static_cast<double>(loopWords);
        // A fine tune of 64 changes nothing, and 63 steps away from it are 50 cents. At 32000 Hz
        // the loop of 726 words plays at 440.77 Hz, 0.9 cents flat, so one cent up brings it
        // within the limit.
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
    // Key 60 does not fit a tone of 441 Hz. The conversion takes the key as given and leaves the
    // pitch as recorded, hence a fine tune of 64.
    const NewSound sound = MultisoundImport::convertSound(file, 60, 0, std::nullopt, 24000, 1);
    EXPECT_EQ(sound.words.size(), 24000u);
    EXPECT_FALSE(sound.loop);
    EXPECT_EQ(sound.fineTune, 64);
    // Leaves out 1000 words at each end, where a resampling filter would reach beyond the
    // recording.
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
    // The fraction counts a semitone in 2^32 parts, and 0x20000000 is an eighth of that. A sharp
    // recording has to be played lower, so the fine tune expected below is for -12.5 cents.
    spec.pitchFraction = 0x20000000; // recorded 12.5 cents sharp
    spec.loop = WavLoop{640, 1279};
    writeWav(dir.file("b.wav"), spec);
    AudioFileReader file(dir.file("b.wav"));

    const NewSound looped = MultisoundImport::convertSound(file, 60, file.detuneCents(), file.loop(), 32000, 1);
    EXPECT_EQ(looped.loop, (WordLoop{640, 640}));
    EXPECT_EQ(looped.words.size(), 1280u);
    EXPECT_EQ(looped.fineTune, fineTuneForCents(-12.5));
    // Dividing a 16-bit sample by 16 and adding 2048 gives its 12-bit word. The limit of 1.5
    // allows for rounding and dither, but not for a shift by a few samples.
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
    // The files are not given in key order; the sounds have to come out sorted by root key as 48,
    // 60 and 69.
    const std::vector<std::string> files = {dir.file("060.wav"), dir.file("Flute C1.wav"), dir.file("Cello C3.wav")};

    MultisoundImport import(files, {});
    ASSERT_EQ(import.soundCount(), 3u);
    const std::vector<RateNeed> needs = import.wordsAtEachRate();
    ASSERT_EQ(needs.size(), 4u);
    EXPECT_EQ(needs[0].rate, 48000);
    // 441 frames last a hundredth of a second, 480 words at 48000 Hz. The loop's 100 frames become
    // 108.8, rounded to 109, with another 109 words before it: 218.
    EXPECT_EQ(needs[0].words, 480u + 480u + 218u) << "two whole sounds and one that ends with its loop";
    EXPECT_EQ(needs[3].rate, 16000);
    EXPECT_EQ(needs[3].words, 160u + 160u + 72u);

    const Multisound m = import.build("WINDS   ", 16000, 2);
    ASSERT_EQ(m.soundCount(), 3);
    // A sound ends on the last key below the midpoint between its root and the next one: 53 below
    // 54, then 64 below 64.5. The highest goes on to 127.
    const struct {
        int root, top;
    } expected[] = {{48, 53}, {60, 64}, {69, 127}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.params[17 + 36 * i + 1], expected[i].root) << i;
        EXPECT_EQ(m.params[17 + 36 * i], expected[i].top) << i;
    }
    EXPECT_EQ(m.params[0], 2);
    EXPECT_EQ(m.params[15], 0x43) << "one sound loops: the loop switch is on";
    // The same total as wordsAtEachRate gives for 16000 Hz: 160 + 160 + 72.
    EXPECT_EQ(m.lengthInWords(), 392);
    // The note on the root key comes first, as the constructor makes it; the others follow the
    // order of the keys, not of the files. The loop ends after frame 199, which leaves 441 - 200 =
    // 241 frames.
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
    // With loops the same files and rate gave 0x43, so the two results differ in 0x40 alone.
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
    // Seventeen copies of one file also repeat a root key. The message expected shows that the
    // number of files is checked before the keys.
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

    // The fallback serves a file that has neither instrument data nor a key in its name. In the
    // table above it gives nameless.wav key 69, which then clashes with 069.wav.
    MultisoundImport fallingBack({dir.file("nameless.wav")}, withFallback(40));
    EXPECT_EQ(fallingBack.build("X       ", 32000, 0).params[17 + 1], 40);
}

// A sound plays at its own pitch from its root key, however far its file puts it from the key
// it names and however short its loop: the pitch of the loop played over and over, measured by
// FFT, with the fine tune as the players read it, lies within a cent of the root key's note.
TEST(MultisoundImport, EverySoundPlaysInTuneFromItsRootKeyWithinACent)
{
    // Loops of one short cycle are the hard cases. 21 frames come to 7.62 words at 16000 Hz, and
    // rounding them to 8 would by itself put the pitch about 84 cents flat.
    const struct {
        const char* name;
        int fileRate;
        int period; // frames a cycle
        int cycles; // in the loop
    } tones[] = {
        {"21 frames a cycle, 6 cents above its key", 44100, 21, 1},
        {"60 frames, 88 cents above its key", 44100, 60, 1},
        {"23 frames at 32 kHz, 93 cents above, two cycles", 32000, 23, 2},
        {"37 frames, 26 cents, three cycles", 44100, 37, 3},
        {"100 frames, ten cycles", 44100, 100, 10},
        {"14 frames at 22.05 kHz, 75 cents above", 22050, 14, 1},
    };
    for (const auto& t : tones) {
        // The period is a whole number of frames, so the loop repeats without error in the file.
        // For 60 frames the tone is 735 Hz, note 77.88: the file then names key 77 and a fraction
        // of 0.88.
        const double hz = static_cast<double>(t.fileRate) / t.period;
        const double note = 69 + 12 * std::log2(hz / 440);
        const int key = static_cast<int>(std::floor(note));
        fixtures::TempDir dir;
        WavSpec spec;
        spec.rate = t.fileRate;
        spec.samples = sineSamples(hz, t.fileRate, static_cast<std::size_t>(t.period * (t.cycles + 200)));
        spec.rootKey = key;
        spec.pitchFraction = static_cast<std::uint32_t>((note - key) * 4294967296.0);
        // 200 cycles lead up to the loop, and its end is given as the last frame inside it, hence
        // the - 1.
        spec.loop = WavLoop{static_cast<std::uint32_t>(t.period * 200), static_cast<std::uint32_t>(t.period * (200 + t.cycles) - 1)};
        writeWav(dir.file("tone.wav"), spec);

        MultisoundImport import({dir.file("tone.wav")}, {});
        for (const int rate : kDss1SampleRates) {
            SCOPED_TRACE(std::string(t.name) + " at " + std::to_string(rate));
            const Multisound m = import.build("TONE    ", rate, 0);
            const int root = m.params[17 + 1];
            // A tone 88 cents above key 77 lies nearer to 78, so the root moves up one key and the
            // fine tune has to raise the sound by the 12 cents that are missing.
            EXPECT_EQ(root, static_cast<int>(std::lround(note))) << "the nearest key";
            const std::vector<int> words = wordsOf(m, 0);
            const WordLoop loop = loopOf(m, 0);
            ASSERT_GT(loop.length, 0u);
            // 65536 values, a power of two as peakHz requires. At 48000 Hz the bins are 0.73 Hz
            // apart, 1.7 cents at 735 Hz, so the limit of one cent relies on the peak being placed
            // between bins.
            std::vector<float> held(1 << 16);
            // Taking off 2048 matters: a constant part would leak through the window into bin 1,
            // where the search for the peak begins.
            for (std::size_t i = 0; i < held.size(); ++i)
                held[i] = static_cast<float>(words[loop.start + i % loop.length] - 2048);
            // The loop's rounded length leaves its bare pitch a little off. The fine tune, turned
            // into cents by pitchCorrection, multiplies the frequency by 2^(cents / 1200) as it
            // would in playing.
            const double played = peakHz(held, 0, held.size(), rate) * std::pow(2.0, pitchCorrection(m.params[17 + 3]) / 1200.0);
            EXPECT_NEAR(cents(played, 440 * std::pow(2.0, (root - 69) / 12.0)), 0.0, 1.0);
        }
    }
}

TEST(MultisoundImport, TheKeyGivenWinsAndADisagreementIsSaid)
{
    fixtures::TempDir dir;
    WavSpec plain;
    plain.samples = sineSamples(441, 44100, 441);
    writeWav(dir.file("Kick_01.wav"), plain);
    writeWav(dir.file("Piano C4.wav"), plain);
    WavSpec withRoot = plain;
    withRoot.rootKey = 69;
    writeWav(dir.file("Flute C1.wav"), withRoot);
    writeWav(dir.file("Flute.wav"), withRoot);

    // The key given ranks above the instrument data, and that above the name. A note appears only
    // where a source that was passed over disagrees, so 60 given for Piano C4.wav passes without
    // one. The digits of Kick_01.wav are not read as a key, or 67 would bring a note too.
    const struct {
        const char* file;
        std::optional<int> given;
        int root;
        std::string note; // "" for none
    } cases[] = {
        {"Kick_01.wav", 67, 67, ""},
        {"Piano C4.wav", 60, 60, ""},
        {"Piano C4.wav", 62, 62, "Piano C4.wav: its name gives the root key C4; D4, the key given, is used"},
        {"Flute C1.wav", std::nullopt, 69,
         "Flute C1.wav: its instrument data gives the root key A4, its name C1; A4, the instrument data's, is used"},
        {"Flute C1.wav", 50, 50, "Flute C1.wav: its instrument data gives the root key A4; D3, the key given, is used"},
        {"Flute.wav", std::nullopt, 69, ""},
    };
    for (const auto& c : cases) {
        MultisoundImport::Options options;
        options.rootKey = c.given;
        MultisoundImport import({dir.file(c.file)}, options);
        EXPECT_EQ(import.build("X       ", 32000, 0).params[17 + 1], c.root) << c.file;
        EXPECT_EQ(import.notes(), c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note}) << c.file;
    }
}

TEST(MultisoundImport, LowersTheLevelJustSoFarThatNoWordClipsOrCountsWhatClipsAtTheGainGiven)
{
    fixtures::TempDir dir;
    WavSpec square; // full scale: resampled, it overshoots the rails (Gibbs)
    for (int i = 0; i < 8820; ++i)
        square.samples.push_back(static_cast<std::int16_t>((i / 50) % 2 == 0 ? 32767 : -32768));
    square.rootKey = 60;
    writeWav(dir.file("square.wav"), square);
    WavSpec quiet;
    quiet.samples = sineSamples(441, 44100, 8820, 0.25);
    quiet.rootKey = 72;
    writeWav(dir.file("quiet.wav"), quiet);
    const std::vector<std::string> files = {dir.file("square.wav"), dir.file("quiet.wav")};

    const auto atRails = [](const std::vector<int>& words) {
        return std::count_if(words.begin(), words.end(), [](int w) { return w == 0 || w == 4095; });
    };
    // With no gain in the options the import finds one itself, a single gain for all the sounds.
    MultisoundImport lowered(files, {});
    const Multisound m = lowered.build("LOUD    ", 32000, 0);
    ASSERT_EQ(lowered.notes().size(), 1u);
    EXPECT_TRUE(lowered.notes()[0].starts_with("the level is lowered by ")) << lowered.notes()[0];
    EXPECT_TRUE(lowered.notes()[0].ends_with(" dB so that no word clips")) << lowered.notes()[0];
    // Skips the 24 characters of the opening checked above; stod then reads the number and stops
    // at the blank before dB.
    const double db = std::stod(lowered.notes()[0].substr(24));
    EXPECT_GT(db, 0.3);
    EXPECT_LT(db, 2.0);
    const std::vector<int> words = wordsOf(m, 0);
    // Touching 0 or 4095 is not yet clipping, so a few words may stand there even though none was
    // cut.
    EXPECT_LE(atRails(words), 20) << "only the highest peaks touch the rails";
    const auto [low, high] = std::minmax_element(words.begin(), words.end());
    EXPECT_TRUE(*low <= 2 || *high >= 4093) << "no lower than needed";
    // The quiet sound is lowered as much: the sounds keep their balance.
    const auto quietWords = wordsOf(m, 1);
    const int quietPeak = *std::max_element(quietWords.begin(), quietWords.end()) - 2048;
    // A quarter of full scale peaks 512 steps above the middle; lowered by 1 dB it would be about
    // 456. One step there is some 0.02 dB, so the margin of 0.1 covers the rounding.
    EXPECT_NEAR(20 * std::log10(quietPeak / (0.25 * 2048)), -db, 0.1);

    MultisoundImport::Options unity;
    // A gain of 0 dB differs from no gain at all: it is kept to, and the words that clip are
    // counted in a note and not prevented. The quiet sound clips nowhere and gets no note.
    unity.gainDb = 0;
    MultisoundImport asGiven(files, unity);
    const std::vector<int> clipping = wordsOf(asGiven.build("LOUD    ", 32000, 0), 0);
    ASSERT_EQ(asGiven.notes().size(), 1u);
    const std::string& note = asGiven.notes()[0];
    EXPECT_TRUE(note.starts_with("square.wav: ")) << note;
    EXPECT_TRUE(note.ends_with(" of " + std::to_string(clipping.size()) + " words clip at the gain of +0.0 dB")) << note;
    // The count follows the 12 characters of the file's name, colon and blank.
    const long clipped = std::stol(note.substr(12));
    EXPECT_GT(clipped, 100);
    EXPECT_LE(clipped, atRails(clipping)) << "every word counted sits at a rail";

    MultisoundImport::Options softer;
    softer.gainDb = -6;
    MultisoundImport halved({dir.file("quiet.wav")}, softer);
    const auto halvedWords = wordsOf(halved.build("Q       ", 32000, 0), 0);
    EXPECT_TRUE(halved.notes().empty());
    // 6 dB is a factor of 10^(6 / 20) = 1.995, so the peak of 512 falls to about 257.
    EXPECT_NEAR(*std::max_element(halvedWords.begin(), halvedWords.end()) - 2048, 0.25 * 2048 / 1.995, 3);
}

TEST(MultisoundImport, PingPongAndBackwardLoopsAreWrittenOutAsForwardLoops)
{
    fixtures::TempDir dir;
    WavSpec spec; // a ramp of 12-bit values at 32 kHz: imported at 32 kHz, each word is its sample
    spec.rate = 32000;
    // Multiples of 16 fall on whole 12-bit steps, so words can be compared exactly: frame 100
    // becomes 100 - 150 + 2048 = 1998.
    for (int i = 0; i < 300; ++i)
        spec.samples.push_back(static_cast<std::int16_t>((i - 150) * 16));
    spec.rootKey = 60;
    spec.loop = WavLoop{100, 104}; // frames 100-104
    const auto ramp = [](std::initializer_list<int> frames) {
        std::vector<int> words;
        for (const int f : frames)
            words.push_back(f - 150 + 2048);
        return words;
    };
    std::vector<int> upToTheLoopsEnd;
    for (int f = 0; f < 105; ++f)
        upToTheLoopsEnd.push_back(f - 150 + 2048);
    // 300 frames less the 105 up to the loop's end.
    const std::string after = "x.wav: the 195 frames after its loop are left out; a looping sound never plays them";
    // Written out, the ping-pong loop has 5 + 3 = 8 words. The turning frames 104 and 100 stand
    // there once each, as the next round brings 100 again; doubled, they would hold the tone for a
    // word at each turn.
    const struct {
        std::uint32_t type;
        std::vector<int> loopWords;
        std::vector<std::string> notes;
    } cases[] = {
        {1, ramp({100, 101, 102, 103, 104, 103, 102, 101}),
         {"x.wav: its ping-pong loop is written out as a forward loop of both ways", after}},
        {2, ramp({104, 103, 102, 101, 100}), {"x.wav: its backward loop is written out reversed as a forward loop", after}},
        {0, ramp({100, 101, 102, 103, 104}), {after}},
    };
    for (const auto& c : cases) {
        spec.loopType = c.type;
        writeWav(dir.file("x.wav"), spec);
        MultisoundImport import({dir.file("x.wav")}, {});
        const Multisound m = import.build("X       ", 32000, 0);
        const std::vector<int> words = wordsOf(m, 0);
        const WordLoop loop = loopOf(m, 0);
        EXPECT_EQ(words.size(), loop.start + loop.length) << c.type << ": the sound ends with its loop";
        ASSERT_LE(loop.start + loop.length, words.size());
        EXPECT_EQ(std::vector<int>(words.begin() + static_cast<long>(loop.start), words.end()), c.loopWords) << c.type;
        // The first pass still runs forwards through frames 100 to 104, so a backward loop cannot
        // be reversed in place.
        EXPECT_EQ(std::vector<int>(words.begin(), words.begin() + 105), upToTheLoopsEnd)
            << c.type << ": the sound up to the loop's end as it was";
        EXPECT_EQ(import.notes(), c.notes) << c.type;
    }
}

TEST(MultisoundImport, KeyRangesTheFilesNameAreKeptUnlessTheyOverlap)
{
    fixtures::TempDir dir;
    const auto write = [&](const std::string& name, int root, std::pair<int, int> keys) {
        WavSpec spec;
        spec.samples = sineSamples(441, 44100, 441);
        spec.rootKey = root;
        spec.instKeys = keys;
        writeWav(dir.file(name), spec);
        return dir.file(name);
    };
    const std::vector<std::string> apart = {write("a.wav", 48, {30, 52}), write("b.wav", 60, {58, 70}),
                                            write("c.wav", 72, {71, 90})};
    MultisoundImport kept(apart, {});
    const Multisound m = kept.build("KEYS    ", 16000, 0);
    // The file's own top key counts here: the midpoint of the roots 48 and 60 would give 53.
    EXPECT_EQ(m.params[17], 52);
    EXPECT_EQ(m.params[17 + 36], 70);
    EXPECT_EQ(m.params[17 + 72], 127) << "the highest sound plays every key above";
    EXPECT_TRUE(kept.notes().empty());

    // Both files claim the keys 58 to 62, and then neither range is used, not even where they do
    // not clash.
    const std::vector<std::string> overlapping = {write("d.wav", 48, {30, 62}), write("e.wav", 60, {58, 70})};
    MultisoundImport byRoots(overlapping, {});
    const Multisound n = byRoots.build("KEYS    ", 16000, 0);
    EXPECT_EQ(n.params[17], 53) << "the key below the midpoint of the roots";
    EXPECT_EQ(byRoots.notes(), std::vector<std::string>{"the key ranges that the files name overlap or do not rise with "
                                                        "their root keys; the sounds are placed by their root keys"});
}

TEST(MultisoundImport, TheRateThatKeepsTheBandwidthIsTheLowestThatHoldsTheMaterial)
{
    const auto noise = [](std::size_t frames) {
        std::vector<std::int16_t> samples(frames);
        // A fixed start gives the same noise in each run. The product wraps at 2^32, and the top
        // 14 bits less 8192 give samples from -8192 to 8191.
        std::uint32_t state = 9;
        for (auto& s : samples) {
            state = state * 1664525u + 1013904223u;
            s = static_cast<std::int16_t>(static_cast<int>(state >> 18) - 8192);
        }
        return samples;
    };
    // A rate can hold what lies below half of it: 7 kHz fits under the 8 kHz of 16000 Hz, 9 kHz
    // needs 24000 and 13 kHz needs 32000. Noise at 44.1 kHz reaches up to 22 kHz, beyond the 16
    // kHz of 32000, so 48000 is left.
    const struct {
        const char* name;
        int fileRate;
        std::vector<std::int16_t> samples;
        int rate;
    } cases[] = {
        {"441 Hz", 44100, sineSamples(441, 44100, 44100), 16000},
        {"7 kHz", 44100, sineSamples(7000, 44100, 44100), 16000},
        {"9 kHz", 44100, sineSamples(9000, 44100, 44100), 24000},
        {"13 kHz", 44100, sineSamples(13000, 44100, 44100), 32000},
        {"noise at 44.1 kHz", 44100, noise(44100), 48000},
        {"noise at 22.05 kHz: nothing above 11 kHz", 22050, noise(22050), 24000},
        {"noise at 16 kHz", 16000, noise(16000), 16000},
        {"a short 441 Hz", 44100, sineSamples(441, 44100, 300), 16000},
    };
    fixtures::TempDir dir;
    for (const auto& c : cases) {
        WavSpec spec;
        spec.rate = c.fileRate;
        spec.samples = c.samples;
        // The C4 in the name supplies a root key, without which the constructor would refuse the
        // file.
        writeWav(dir.file("Tone C4.wav"), spec);
        MultisoundImport import({dir.file("Tone C4.wav")}, {});
        EXPECT_EQ(import.sufficientRate(), c.rate) << c.name;
    }
}

namespace {

// A mono 32-bit float WAV file of these samples at 44.1 kHz.
void writeFloatWav(const std::string& path, const std::vector<float>& samples)
{
    // The six fields make the 16 bytes declared for this chunk: format, channels, rate, bytes a
    // second, bytes a frame and bits a sample.
    std::string fmt;
    appendLe(fmt, 3, 2); // IEEE float
    appendLe(fmt, 1, 2);
    appendLe(fmt, 44100, 4);
    appendLe(fmt, 44100 * 4, 4);
    appendLe(fmt, 4, 2);
    appendLe(fmt, 32, 2);
    std::string data;
    for (const float x : samples) {
        std::uint32_t bits = 0;
        // Copies the bit pattern, so NaN and infinity reach the file unchanged.
        std::memcpy(&bits, &x, 4);
        appendLe(data, bits, 4);
    }
    std::string body = "WAVEfmt ";
    appendLe(body, 16, 4);
    body += fmt + "data";
    appendLe(body, static_cast<std::uint32_t>(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    // The RIFF size counts what follows its own field, from WAVE to the last sample, so the body
    // has to be complete by now.
    appendLe(file, static_cast<std::uint32_t>(body.size()), 4);
    writeBytes(path, file + body);
}

} // namespace

TEST(MultisoundImport, WhatTheSamplesHoldThatIsNoNumberBecomesSilenceWithAWarning)
{
    fixtures::TempDir dir;
    std::vector<float> samples(4410);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 441 * static_cast<double>(i) / 44100));
    // The build at 32000 Hz has to resample, and a filter would carry one such value into each
    // word computed from it.
    samples[1000] = std::nanf("");
    samples[2000] = std::numeric_limits<float>::infinity();
    samples[2001] = -std::numeric_limits<float>::infinity();
    writeFloatWav(dir.file("odd C4.wav"), samples);
    WavSpec cut;
    cut.samples = sineSamples(441, 44100, 441);
    // 882 bytes are 441 frames of 16 bits that the header declares and the file lacks, hence 882
    // declared against 441 present.
    cut.extraDataBytes = 882;
    writeWav(dir.file("cut D4.wav"), cut);

    MultisoundImport import({dir.file("odd C4.wav"), dir.file("cut D4.wav")}, {});
    const Multisound m = import.build("ODD     ", 32000, 0);
    EXPECT_EQ(import.notes(), (std::vector<std::string>{
                                  "cut D4.wav: the file is cut short: its header declares 882 frames, 441 follow; those "
                                  "are imported",
                                  "odd C4.wav: 3 samples are no number (NaN or infinite) and taken as 0",
                              }));
    const std::vector<int> words = wordsOf(m, 0);
    const auto [low, high] = std::minmax_element(words.begin(), words.end());
    // Half of full scale spans 1024 to 3072. The 30 steps allow for the filter's ringing around
    // the three samples set to 0.
    EXPECT_GT(*low, 1024 - 30) << "the rest of the sound is as it was: no infinity spread over it";
    EXPECT_LT(*high, 3072 + 30);
}

namespace {

// A zone of an instrument file, its samples already in memory.
class MemorySource : public SoundSource {
public:
    // Inside the parentheses of the initialisers the names mean the parameters. The loop goes to
    // sourceLoop because loop is already a method here.
    MemorySource(std::string name, std::vector<float> samples, int root, SourceLoop loop, KeyRange keys)
        : name(std::move(name)), samples(std::move(samples)), root(root), sourceLoop(loop), keys(keys)
    {
    }
    const std::string& path() const override { return name; }
    int sampleRate() const override { return 32000; }
    int channels() const override { return 1; }
    std::size_t frames() const override { return samples.size(); }
    std::optional<int> rootKey() const override { return root; }
    double detuneCents() const override { return -150; } // recorded a semitone and a half sharp
    std::optional<SourceLoop> loop() const override { return sourceLoop; }
    std::optional<KeyRange> keyRange() const override { return keys; }
    // A count beyond the end gives all the samples there are.
    std::vector<float> monoSamples(std::size_t count) override
    {
        return {samples.begin(), samples.begin() + static_cast<long>(std::min(count, samples.size()))};
    }

private:
    std::string name;
    std::vector<float> samples;
    int root;
    SourceLoop sourceLoop;
    KeyRange keys;
};

} // namespace

TEST(MultisoundImport, SourcesInMemoryImportAsFilesDo)
{
    std::vector<float> ramp;
    // One 2048th of full scale is one 12-bit step, so the ramp rises by one word value a frame.
    for (int i = 0; i < 64; ++i)
        ramp.push_back(static_cast<float>(i) / 2048.0f);
    std::vector<std::unique_ptr<SoundSource>> sources;
    // The high zone goes in first, yet the low one has to come out as sound 0. The import takes
    // over ownership of the sources.
    sources.push_back(std::make_unique<MemorySource>("font.sf2: zone high", ramp, 70, SourceLoop{10, 20}, KeyRange{66, 100}));
    sources.push_back(std::make_unique<MemorySource>("font.sf2: zone low", ramp, 50, SourceLoop{10, 20, LoopKind::PingPong},
                                                     KeyRange{20, 60}));
    MultisoundImport import(std::move(sources), {});
    const Multisound m = import.build("FONT    ", 32000, 0);
    ASSERT_EQ(m.soundCount(), 2);
    // The recording sounds 1.5 semitones above key 50, at 51.5; with root 52 it needs 50 cents
    // upwards to be in tune.
    EXPECT_EQ(m.params[17 + 1], 52) << "root moved by the detune of -150 cents (to 52 with +50)";
    EXPECT_EQ(m.params[17 + 3], fineTuneForCents(50));
    EXPECT_EQ(m.params[17], 60) << "the zone's key range";
    // Ten frames forwards and eight back, leaving out the two turning points, make 18.
    EXPECT_EQ(loopOf(m, 0), (WordLoop{10, 18})) << "the ping-pong loop both ways";
    // A source's loop end of 20 is one past its last frame, so frames 0 to 19 remain.
    EXPECT_EQ(wordsOf(m, 1).size(), 20u);
    EXPECT_EQ(import.notes().front(), "font.sf2: zone low: its ping-pong loop is written out as a forward loop of both ways");
}
