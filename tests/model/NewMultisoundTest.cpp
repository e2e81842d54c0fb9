// SPDX-License-Identifier: GPL-3.0-or-later
// The pure parts of making a multisound off the instrument: names, root keys from file names,
// the key layout, the loop at a new rate, the 12-bit words and the parameter block.
#include "KeyLayout.h"
#include "MultisoundBuilder.h"
#include "MultisoundName.h"
#include "RateChoice.h"
#include "SampleQuantiser.h"
#include "SoundLayout.h"
#include "SplitValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// Tests the steps that turn audio files into a new multisound, one function at a time: the name is
// checked, root keys are read from file names and spread into key ranges, rate and loop are fitted
// to whole words, samples become 12-bit words, and buildMultisound writes the block and the sample
// bytes. Refusals are exceptions with a full message, so errorOf runs an action and returns the
// text of a std::runtime_error, or an empty string when nothing was thrown. An exception of
// another type passes through and fails the test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(NewMultisoundName, KeepsWhatTheInstrumentAllowsAndPads)
{
    EXPECT_EQ(newMultisoundName("PIANO"), "PIANO   ");
    EXPECT_EQ(newMultisoundName("a b~!{}1"), "a b~!{}1");
    // A leading space is part of the name and is kept; spaces are added only at the end, up to
    // eight characters.
    EXPECT_EQ(newMultisoundName(" X"), " X      ");
}

TEST(NewMultisoundName, RefusesEachKindOfBadName)
{
    // The names are checked byte by byte. A control character is therefore shown escaped and named
    // by its hex value, and of the two bytes of a UTF-8 letter only the first, 0xC3, is reported.
    const struct {
        const char* name;
        std::string text;
        const char* expectedStart;
    } cases[] = {
        {"empty", "", "A multisound needs a name of 1 to 8 characters."},
        {"spaces only", "   ", "A multisound needs a name"},
        {"nine characters", "ABCDEFGHI", "The name \"ABCDEFGHI\" is too long"},
        {"quote", "A\"B", "The name \"A\"B\" holds the character '\"'"},
        {"star", "A*", "The name \"A*\" holds the character '*'"},
        {"question mark", "WHY?", "The name \"WHY?\" holds the character '?'"},
        {"control", std::string("A\tB"), "The name \"A\\u0009B\" holds the character 0x09"},
        {"DEL", std::string("A\x7F"), "The name \"A\\u007F\" holds the character 0x7F"},
        {"8-bit", std::string("\xC3\xA9t\xC3\xA9"), "The name \"\xC3\xA9t\xC3\xA9\" holds the character 0xC3"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf([&] { newMultisoundName(c.text); });
        // rfind starting at position 0 can match only at the very beginning, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << c.name << ": " << error;
    }
}

TEST(MultisoundNamesMeant, TrailingSpacesMayBeLeftOutWhenUnambiguous)
{
    const std::vector<std::string> names = {"PIANO   ", "BASS    ", "PAD", "PAD     "};
    using Names = std::vector<std::string>;
    EXPECT_EQ(multisoundNamesMeant(names, "PIANO"), Names{"PIANO   "});
    EXPECT_EQ(multisoundNamesMeant(names, "PIANO   "), Names{"PIANO   "});
    EXPECT_EQ(multisoundNamesMeant(names, "PAD"), Names{"PAD"}) << "the exact name wins";
    EXPECT_EQ(multisoundNamesMeant(names, "PIAN"), Names{}) << "only spaces may be left out";
    // "PAD " equals neither entry but differs from both only in trailing spaces, so both come back
    // and the caller has to decide.
    EXPECT_EQ(multisoundNamesMeant(names, "PAD "), (Names{"PAD", "PAD     "}));
    EXPECT_EQ(multisoundNamesMeant(names, ""), Names{});

    System system;
    system.name = "S";
    for (const auto& name : names)
        system.multisoundList.push_back({name, 1});
    EXPECT_EQ(resolveMultisoundName(system, "BASS"), "BASS    ");
    // With two candidates the name is refused instead of the first being taken. The message quotes
    // the candidates so that their trailing spaces can be seen.
    EXPECT_EQ(errorOf([&] { resolveMultisoundName(system, "PAD "); }),
              "The name PAD  fits several multisounds of the System named S: \"PAD\", \"PAD     \". Give the whole "
              "name with its trailing spaces.");
    EXPECT_EQ(errorOf([&] { resolveMultisoundName(system, "ORGAN"); }), "The System named S has no multisound named ORGAN.");
}

TEST(RootKeyFromFileName, ReadsNoteNamesAndNumbers)
{
    // A note name counts only as a word of its own: Piano C4 gives 60, PianoC4 and C4x give
    // nothing. Of two note names the last one wins, so Flute F#5 G5 gives 79. A bare number counts
    // when it is the whole name or has a word such as key, note, root or MIDI with it, since the
    // number in Kick 36 or Take 2 may be a mere serial number.
    const struct {
        const char* stem;
        std::optional<int> key;
    } cases[] = {
        {"Piano C4", 60},       {"bass_A#2", 46},       {"060", 60},          {"Strings-Eb3", 51},
        {"pad c-1", 0},         {"lead g9", 127},       {"Kick 36", std::nullopt},      {"Bb3", 58},
        {"Kick_01", std::nullopt},      {"Piano note 60", 60},  {"key_036", 36},  {"60 MIDI", 60},
        {"7", 7},               {"Pad nn 200", std::nullopt},   {"Kick 36 key", 36},
        {"Piano2 C4 v3", 60},   {"Piano C4 060", 60},   {"Flute F#5 G5", 79}, {"E-Piano D3", 50},
        {"Take 2", std::nullopt},       {"Piano 2019", std::nullopt}, {"Piano", std::nullopt},
        {"PianoC4", std::nullopt},      {"C4x", std::nullopt},        {"G#9", std::nullopt},
        {"Cb-1", std::nullopt},         {"200", std::nullopt},        {"H4", std::nullopt},
        {"Cello 127 A9", std::nullopt}, {"Cello root 127 A9", 127}, {"", std::nullopt},
    };
    // Keys outside 0 to 127 give no result: G#9 would be 128 and Cb-1 would be -1.
    for (const auto& c : cases)
        EXPECT_EQ(rootKeyFromFileName(c.stem), c.key) << c.stem;
}

TEST(KeyLayout, KeyRangesTheFilesNameAreKeptWhenTheyDoNotOverlap)
{
    using Ranges = std::vector<std::optional<KeyRange>>;
    using Tops = std::optional<std::vector<int>>;
    // The result holds just the top key of each sound; the next sound begins one key higher. That
    // is why the last top is 127 even where the range ended at 100, and why the keys 46 to 54 in
    // the second case fall to the upper sound. No value means that the ranges cannot be kept.
    const struct {
        const char* name;
        std::vector<int> roots;
        Ranges ranges;
        Tops tops;
    } cases[] = {
        {"all named", {40, 60, 80}, {KeyRange{30, 50}, KeyRange{51, 70}, KeyRange{71, 100}}, std::vector<int>{50, 70, 127}},
        {"a gap goes to the upper sound", {40, 60}, {KeyRange{30, 45}, KeyRange{55, 70}}, std::vector<int>{45, 127}},
        {"the ones without a range by their roots", {40, 60, 80}, {std::nullopt, KeyRange{58, 62}, std::nullopt},
         std::vector<int>{57, 62, 127}},
        {"none named", {60, 64}, {std::nullopt, std::nullopt}, std::vector<int>{61, 127}},
        {"overlapping", {40, 60}, {KeyRange{30, 55}, KeyRange{50, 70}}, std::nullopt},
        {"falling against the roots", {40, 60}, {KeyRange{61, 70}, KeyRange{30, 50}}, std::nullopt},
        {"a root rule that cuts into a range", {40, 42, 80}, {std::nullopt, std::nullopt, KeyRange{41, 90}}, std::nullopt},
    };
    // In the last case the midpoint rule ends the first sound at 40, and the range starting at 41
    // would end the second there as well. The second sound would have no key left, so there is no
    // layout.
    for (const auto& c : cases)
        EXPECT_EQ(topKeysForRanges(c.roots, c.ranges), c.tops) << c.name;
}

TEST(KeyLayout, EachSoundReachesToTheKeyBelowTheMidpoint)
{
    // The rows agree with (lower + upper - 1) / 2 in whole numbers: 36 and 48 give 41, 0 and 127
    // give 63. The last sound reaches up to 127 whatever its root.
    const struct {
        std::vector<int> roots;
        std::vector<int> tops;
    } cases[] = {
        {{60}, {127}},
        {{60, 64}, {61, 127}},          // midpoint 62 goes up
        {{60, 61}, {60, 127}},
        {{60, 63}, {61, 127}},          // midpoint 61.5: 61 is the key below it
        {{0, 127}, {63, 127}},
        {{36, 48, 60, 72}, {41, 53, 65, 127}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topKeysForRoots(c.roots), c.tops) << c.roots.size() << " roots from " << c.roots.front();
}

TEST(TpdfDither, StaysWithinOneStepAndIsTriangular)
{
    TpdfDither dither(7);
    // With a standard deviation of about 0.41, the mean of 200000 values strays by roughly 0.0009,
    // so the tolerance of 0.01 below is wide.
    const int n = 200000;
    double sum = 0, sumSquares = 0, extreme = 0;
    int nearCentre = 0, nearEdge = 0;
    for (int i = 0; i < n; ++i) {
        const double d = dither.next();
        sum += d;
        sumSquares += d * d;
        extreme = std::max(extreme, std::abs(d));
        nearCentre += std::abs(d) < 0.1;
        nearEdge += std::abs(d) > 0.9;
    }
    EXPECT_LT(extreme, 1.0);
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    // A flat distribution over the same span would have a variance of 1/3, so this check also
    // tells the two shapes apart.
    EXPECT_NEAR(sumSquares / n, 1.0 / 6.0, 0.005) << "the variance of a one-step triangle";
    // In a triangle from -1 to 1, 19 percent of the values lie within 0.1 of zero and 1 percent
    // lie beyond 0.9. The expected ratio is thus 19, against 1 for a flat distribution.
    EXPECT_GT(nearCentre, 15 * nearEdge) << "a triangle, not a flat distribution";
}

TEST(QuantiseTo12Bits, RoundsWithinOneStepClipsAndIsRepeatable)
{
    std::vector<float> samples;
    // Each value lies 0.3 of a step above a 12-bit level, so none of them can be kept exactly and
    // rounding has work to do.
    for (int k = -2048; k < 2048; k += 7)
        samples.push_back(static_cast<float>((k + 0.3) / 2048.0));
    const auto words = quantiseTo12Bits(samples, 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The words are unsigned with silence at 2048: -1.0 maps to 0, and 1.0 would map to 4096,
        // one more than the highest word.
        const double exact = samples[i] * 2048.0 + 2048.0;
        EXPECT_LT(std::abs(words[i] - exact), 1.5) << i; // dither under a step, plus rounding
    }
    EXPECT_EQ(quantiseTo12Bits(samples, 1), words) << "the same audio gives the same words";

    const std::vector<float> loud = {1.5f, -1.5f, 1.0f, -1.0f, std::nanf("")};
    const auto clipped = quantiseTo12Bits(loud, 1);
    EXPECT_EQ(clipped[0], 4095);
    EXPECT_EQ(clipped[1], 0);
    EXPECT_GE(clipped[2], 4094);
    EXPECT_LE(clipped[3], 1);
    EXPECT_NEAR(clipped[4], 2048, 1) << "not-a-number is silence";
}

TEST(QuantiseTo12Bits, LeavesTwelveBitValuesAndDigitalSilenceUndithered)
{
    std::vector<float> onGrid;
    // k / 2048.0 is exact in a float, so these samples sit on 12-bit levels and have to come back
    // as k + 2048. Dither would only add noise to values that lose nothing in the conversion.
    for (int k = -2048; k < 2048; k += 5)
        onGrid.push_back(static_cast<float>(k / 2048.0));
    const auto words = quantiseTo12Bits(onGrid, 3);
    for (std::size_t i = 0; i < onGrid.size(); ++i)
        ASSERT_EQ(words[i], static_cast<int>(std::lround(onGrid[i] * 2048.0)) + 2048) << i;

    std::vector<float> withSilence(1000, 0.0f);
    // The sine is shifted by a tenth of a step to keep it off the 12-bit levels. The second half
    // stays at exact zero, so a single call has to dither one part and leave the other alone.
    for (std::size_t i = 0; i < 500; ++i)
        withSilence[i] = static_cast<float>(0.3 * std::sin(0.05 * static_cast<double>(i)) + 0.1 / 2048.0);
    const auto quiet = quantiseTo12Bits(withSilence, 3);
    for (std::size_t i = 500; i < 1000; ++i)
        ASSERT_EQ(quiet[i], 2048) << i;
    int changed = 0; // the music before the silence is dithered still
    // A word counts as changed when it differs from what plain rounding gives, which shows that
    // dither was added.
    for (std::size_t i = 0; i < 500; ++i)
        changed += quiet[i] != std::lround(withSilence[i] * 2048.0) + 2048;
    EXPECT_GT(changed, 50);

    // Starting at 99 shows that the function sets the count and does not add to it. The second
    // sample, 2047.4 steps, rounds to the top level 2047 and is not counted, whereas 1.0 is 2048
    // steps and is.
    std::size_t clipped = 99;
    quantiseTo12Bits(std::vector<float>{1.0f, 2047.4f / 2048, -1.0f, -1.01f, 0.5f}, 1, &clipped);
    EXPECT_EQ(clipped, 2u) << "1.0 and -1.01 lie beyond the words; -1.0 is the lowest word";
}

TEST(TransferForm, LowTwoBitsZeroAndDecodesBack)
{
    // The low five bits of a word go to bits 2 to 6 of the first byte and the high seven bits to
    // the second byte, so both stay below 0x80. For example, 0x555 becomes 0x54 and 0x2A, and 0x2A
    // * 32 + 0x15 is 0x555 again.
    const std::vector<std::uint16_t> words = {0, 1, 2048, 4095, 0x555, 0xAAA};
    const ByteVector bytes = transferForm(words);
    ASSERT_EQ(bytes.size(), 12u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(bytes[2 * i] & 0x83, 0) << "low two bits and bit 7 clear";
        EXPECT_EQ(bytes[2 * i + 1] & 0x80, 0);
        EXPECT_EQ((bytes[2 * i + 1] << 5) | (bytes[2 * i] >> 2), words[i]);
    }
}

TEST(SoundLayout, LoopsBecomeWholeWordsAtTheNewRate)
{
    // SourceLoop holds a start and an end, WordLoop a start and a length. A looped sound is cut
    // off at the end of its loop: 1000 frames with a loop from 100 to 900 leave 900 words.
    const struct {
        const char* name;
        std::size_t frames;
        int fileRate;
        std::optional<SourceLoop> loop;
        int rate;
        std::size_t words;
        std::optional<WordLoop> wordLoop;
        double ratio;
        double soundDetune = 0;
    } cases[] = {
        {"same rate keeps everything", 1000, 32000, SourceLoop{100, 900}, 32000, 900, WordLoop{100, 800}, 1.0},
        {"unlooped, rounded", 44100, 44100, std::nullopt, 32000, 32000, std::nullopt, 32000.0 / 44100},
        {"unlooped, rounded half up", 3, 48000, std::nullopt, 24000, 2, std::nullopt, 0.5},
        {"loop ratio", 2000, 44100, SourceLoop{500, 1500}, 32000, 363 + 726, WordLoop{363, 726}, 0.726},
        {"upward", 1000, 16000, SourceLoop{0, 1000}, 48000, 3000, WordLoop{0, 3000}, 3.0},
        {"loop outside the sound is no loop", 100, 32000, SourceLoop{50, 101}, 16000, 50, std::nullopt, 0.5},
        // 7.6 words round to 8 (+84 cents): twice the loop, 15.2 words, rounds to 15 (-27 cents).
        {"a cycle of 21 frames is laid twice", 21, 44100, SourceLoop{0, 21}, 16000, 15, WordLoop{0, 15}, 15.0 / 42},
        // -30 cents of its own and +84 or -27 would be beyond the fine tune: three times, 23 words (+11).
        {"and three times when the sound is detuned", 21, 44100, SourceLoop{0, 21}, 16000, 23, WordLoop{0, 23},
         23.0 / 63, -30},
        {"a frame's loop, laid 11 times", 1000, 44100, SourceLoop{990, 991}, 16000, 360 + 4, WordLoop{360, 4},
         4.0 / 11},
    };
    for (const auto& c : cases) {
        // The loop is rounded first and then sets the ratio for the whole sound. 1000 frames from
        // 44100 to 32000 Hz make 725.6 words, which become 726; the ratio is then 0.726 and the
        // loop start 500 * 0.726 = 363.
        const SoundLayout layout = soundLayoutAtRate(c.frames, c.fileRate, c.loop, c.rate, c.soundDetune);
        EXPECT_EQ(layout.words, c.words) << c.name;
        EXPECT_EQ(layout.loop, c.wordLoop) << c.name;
        EXPECT_NEAR(layout.ratio, c.ratio, 1e-12) << c.name;
        // The correction gives back exactly the pitch the changed ratio takes away.
        EXPECT_NEAR(layout.detuneCents, 1200 * std::log2(layout.ratio * c.fileRate / c.rate), 1e-9) << c.name;
        // Repeats are added until the rounding error is within reach. One frame is 0.363 words at
        // 16000 Hz: eight repeats make 2.90, and rounding to 3 is 57 cents off, still too far;
        // eleven make 3.99, and 4 is about 4 cents off, hence the ratio 4 / 11.
        EXPECT_TRUE(fineTuneReaches(layout.detuneCents + c.soundDetune)) << c.name;
    }
}

namespace {

NewSound sound(std::string source, std::size_t words, int root, std::optional<WordLoop> loop = std::nullopt)
{
    NewSound s;
    s.source = std::move(source);
    // The pattern stays within 12 bits and differs from word to word, so a cut in the wrong place
    // shows up in a comparison.
    for (std::size_t i = 0; i < words; ++i)
        s.words.push_back(static_cast<std::uint16_t>((i * 37) % 4096));
    s.rootKey = root;
    s.loop = loop;
    return s;
}

int split(const Multisound& m, std::size_t offset)
{
    return readSplitValue(m.params.data() + offset);
}

} // namespace

TEST(BuildMultisound, WritesTheBlockAsTheInstrumentDoes)
{
    // The loop of the first sound ends at 20 + 80 = 100, exactly the end of the sound, which is
    // the furthest it may reach.
    std::vector<NewSound> sounds = {sound("low.wav", 100, 48, WordLoop{20, 80}), sound("high.wav", 50, 60)};
    sounds[1].fineTune = 70;
    const Multisound m = buildMultisound("PIANO   ", sounds, 24000, 3);

    ASSERT_EQ(m.params.size(), 17u + 2 * 36);
    EXPECT_EQ(m.params[0], 3) << "the multisound number is its list position";
    EXPECT_EQ(m.name(), "PIANO   ");
    EXPECT_EQ(m.lengthInWords(), 150);
    EXPECT_EQ(m.params[15], 0x40 | 2) << "two sounds, loop switch on";
    EXPECT_EQ(m.params[16], 0);

    // The midpoint of the roots 48 and 60 is 54 and belongs to the upper sound, so the first top
    // key is 53. The second sound starts at word 100, which puts its last word at 100 + 49 = 149.
    const struct {
        std::size_t record;
        int top, root, tune, words, start, loopStart, loopLength;
    } expected[] = {
        {17, 53, 48, 64, 100, 0, 20, 80},
        {17 + 36, 127, 60, 70, 50, 100, 149, 1}, // no loop of its own: it holds its last word
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.record);
        EXPECT_EQ(m.params[e.record + 0], e.top);
        EXPECT_EQ(m.params[e.record + 1], e.root);
        EXPECT_EQ(m.params[e.record + 2], 0);
        EXPECT_EQ(m.params[e.record + 3], e.tune);
        EXPECT_EQ(m.params[e.record + 4], 64) << "level";
        EXPECT_EQ(split(m, e.record + 5), e.words);
        EXPECT_EQ(split(m, e.record + 11), e.start) << "play start, from the multisound's first word";
        EXPECT_EQ(split(m, e.record + 17), e.words);
        EXPECT_EQ(split(m, e.record + 23), e.loopStart) << "from the multisound's first word";
        EXPECT_EQ(split(m, e.record + 29), e.loopLength);
        EXPECT_EQ(m.params[e.record + 35], 1) << "24000 Hz, follows the keyboard";
    }
    EXPECT_EQ(m.soundStart(1), 100);
    ASSERT_EQ(m.pcmData().size(), 300u);
    EXPECT_EQ(m.extractSound(1).pcmData, transferForm(sounds[1].words));
    EXPECT_EQ(readSplitValue(m.extractSound(0).record.data() + 23), 20) << "the exports see the sound's own loop";
}

TEST(BuildMultisound, LoopSwitchOffWhenNoSoundLoopsAndRateCodes)
{
    // The codes do not follow the order of the rates: 32000 Hz has code 0 and 48000 Hz has 3.
    const struct {
        int rate;
        std::uint8_t code;
    } rates[] = {{48000, 3}, {32000, 0}, {24000, 1}, {16000, 2}};
    for (const auto& r : rates) {
        const Multisound m = buildMultisound("ONE     ", {sound("a.wav", 10, 60)}, r.rate, 0);
        // With no loop in any sound the byte is the bare count; bit 0x40 stays clear.
        EXPECT_EQ(m.params[15], 1) << r.rate;
        EXPECT_EQ(m.params[17 + 35], r.code) << r.rate;
    }
}

TEST(BuildMultisound, RefusesWhatTheBlockCannotHold)
{
    std::vector<NewSound> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back(sound("s" + std::to_string(i), 1, 40 + i));
    // The loop {3, 3} would end at word 6 of a sound of five. 0x40001 is 262145, one word more
    // than fits.
    const struct {
        const char* name;
        std::vector<NewSound> sounds;
        int rate;
        const char* error;
    } cases[] = {
        {"no sound", {}, 32000, "A multisound needs at least one sound."},
        {"seventeen sounds", seventeen, 32000, "A DSS-1 multisound holds at most 16 sounds; 17 were given."},
        {"same root", {sound("a.wav", 5, 60), sound("b.wav", 5, 60)}, 32000,
         "The sounds of a multisound need different root keys, in rising order: a.wav and b.wav do not rise."},
        {"empty sound", {sound("a.wav", 0, 60)}, 32000, "The sound of a.wav holds no samples."},
        {"loop past the end", {sound("a.wav", 5, 60, WordLoop{3, 3})}, 32000, "The loop of a.wav lies outside its sound."},
        {"empty loop", {sound("a.wav", 5, 60, WordLoop{3, 0})}, 32000, "The loop of a.wav lies outside its sound."},
        {"too many words", {sound("a.wav", 0x40001, 60)}, 32000, "The multisound needs 262145 words; the DSS-1 holds 262144."},
        {"44.1 kHz", {sound("a.wav", 5, 60)}, 44100,
         "The DSS-1 plays sounds at 48000, 32000, 24000 or 16000 Hz, not at 44100 Hz."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { buildMultisound("X       ", c.sounds, c.rate, 0); }), c.error) << c.name;
}

TEST(FineTuneForCents, InvertsThePlayersReadingAndADetuneBeyondItMovesTheRootKey)
{
    // 64 is the centre, and 63 steps stand for 50 cents. 10 cents are 12.6 steps, rounded to 13,
    // which gives 77. Downwards there are 64 steps, so the byte 0 reads as -50.8, or -51 after
    // rounding.
    const struct {
        double cents;
        int tune;
    } cases[] = {{0, 64}, {0.3, 64}, {10, 77}, {-10, 51}, {50, 127}, {-51, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(fineTuneForCents(c.cents), c.tune) << c.cents;
        // One step is about 0.8 cents and the reading is rounded to whole cents, so the way there
        // and back cannot be exact.
        EXPECT_NEAR(std::round((c.tune - 64) * 50.0 / 63.0), c.cents, 0.9) << c.cents;
        EXPECT_TRUE(fineTuneReaches(c.cents)) << c.cents;
    }
    // The reach is uneven because of the extra step downwards: in the table below -51 cents stay
    // with their root, while 51 cents move it.
    EXPECT_FALSE(fineTuneReaches(52));
    EXPECT_FALSE(fineTuneReaches(-52));

    // What the fine tune cannot reach goes to the root key: detune -99 (recorded 99 cents sharp)
    // plays in tune from the key above with +1 cent, not 48 cents sharp from a clamped fine tune.
    const struct {
        int root;
        double cents;
        int movedRoot;
        double rest;
    } moves[] = {
        {60, -99, 61, 1},  {60, 99, 59, -1},   {60, 49, 60, 49},
        // Within the fine tune's reach the root stays, so that a DSS-1 sound comes back as it was.
        {60, -50, 60, -50}, {60, 50, 60, 50}, {60, -51, 60, -51}, {60, -52, 61, 48}, {60, 51, 59, -49},
        {60, -300, 63, 0}, {60, 1250, 47, -50}, {127, -99, 127, -99}, {0, 130, 0, 130},
    };
    for (const auto& m : moves) {
        // 100 * root key - detune stays the same through a move: 60 with 1250 cents gives 4750,
        // and so does 47 with -50. When the move would need key 128 or -1, the root and the detune
        // come back unchanged.
        const RootAndDetune placed = nearestRootKey(m.root, m.cents);
        EXPECT_EQ(placed.rootKey, m.movedRoot) << m.root << " " << m.cents;
        EXPECT_NEAR(placed.detuneCents, m.rest, 1e-9) << m.root << " " << m.cents;
    }
}

TEST(ImportPlan, PicksTheLowestRateThatKeepsTheBandwidthElseTheHighestThatFitsOrTheOneAsked)
{
    // The plan holds the words needed at each rate, followed by the words free. choose takes the
    // rate asked for and then the rate that is enough for the sound's bandwidth. The first wins
    // when both are given; with neither, the highest rate that fits is chosen.
    const ImportPlan plan{{{48000, 3000}, {32000, 2000}, {24000, 1500}, {16000, 1000}}, 2000};
    EXPECT_EQ(plan.choose(std::nullopt), 32000) << "exactly the words free fit";
    EXPECT_EQ(plan.choose(std::nullopt, 24000), 24000) << "24 kHz keeps the band: no more memory than that";
    EXPECT_EQ(plan.choose(std::nullopt, 16000), 16000);
    EXPECT_EQ(plan.choose(std::nullopt, 48000), 32000) << "what fits, when the band's rate does not";
    EXPECT_EQ(plan.choose(24000, 48000), 24000) << "the rate asked for wins";
    EXPECT_EQ(plan.choose(16000), 16000);
    // A rate asked for is never replaced by another: if it does not fit, or is not in the plan,
    // there is no choice.
    EXPECT_EQ(plan.choose(48000), std::nullopt);
    EXPECT_EQ(plan.choose(44100), std::nullopt);

    // One word short of the lowest rate's need, so nothing can be chosen, but the text still lists
    // what each rate would take.
    const ImportPlan full{{{48000, 3000}, {32000, 2000}, {24000, 1500}, {16000, 1000}}, 999};
    EXPECT_EQ(full.choose(std::nullopt), std::nullopt);
    EXPECT_EQ(full.text(), "  48000 Hz:    3000 words needed (does not fit)\n"
                           "  32000 Hz:    2000 words needed (does not fit)\n"
                           "  24000 Hz:    1500 words needed (does not fit)\n"
                           "  16000 Hz:    1000 words needed (does not fit)\n"
                           "  words free: 999 of 262144\n");
    // The words free may be negative. The text then shows 0, and not even a single word fits.
    const ImportPlan over{{{16000, 1}}, -5};
    EXPECT_EQ(over.choose(std::nullopt), std::nullopt);
    EXPECT_EQ(over.text(), "  16000 Hz:       1 words needed (does not fit)\n  words free: 0 of 262144\n");
}
