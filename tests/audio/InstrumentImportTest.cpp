// SPDX-License-Identifier: GPL-3.0-or-later
// Instruments made multisounds: an SFZ file written by hand with inheritance, note names and
// opcodes the import does not know, and the choice of at most 16 zones that cover the keyboard,
// with their top keys, tuning and levels.
#include "AudioFixtures.h"
#include "FileFixtures.h"
#include "InstrumentImport.h"
#include "SfzReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// Checks the way from an instrument's zones to the parameter bytes of a multisound, in two stages.
// The SFZ tests hand a path and a text to sfzInstrument, with small WAV files in a temporary
// folder, and compare the zones and notes that come back. The import tests make zones in memory,
// have them chosen or merged, and read the built result from params, where the bytes of sound i
// begin at 17 + 36 * i. errorOf returns the message of a std::runtime_error, or an empty string
// when nothing is thrown, so a refusal that fails to come fails the comparison.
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

TEST(SfzReader, HandMadeFileWithInheritanceNoteNamesAndUnknownOpcodes)
{
    fixtures::TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.file("kit")) / "sub");
    std::filesystem::create_directories(dir.file("samples"));
    WavSpec low;
    low.rate = 32000;
    low.samples = sineSamples(250, 32000, 1000);
    low.rootKey = 50;
    low.loop = WavLoop{200, 599}; // the file's own loop, used when the SFZ names none
    writeWav(dir.file("samples/low tone.wav"), low);
    WavSpec high;
    high.rate = 24000;
    high.samples = sineSamples(500, 24000, 800);
    writeWav(dir.file("kit/sub/high.wav"), high);

    // default_path=../ counts from the folder of kit.sfz, so samples\low tone.wav is found in the
    // samples folder beside kit, its backslash read as a separator. That name holds a blank, so
    // the value of sample has to run on to the next opcode, lokey=, and not end at the first
    // blank.
    const std::string text =
        "// a kit written by hand\n"
        "<control> default_path=../ set_cc1=10\n"
        "#define $KEY 60\n"
        "<global> volume=-6 ampeg_release=0.5 /* a release the DSS-1 has no place for */\n"
        "<group> tune=10 cutoff=2000\n"
        "<region> sample=samples\\low tone.wav lokey=c2 hikey=db4 pitch_keycenter=C#3\n"
        "<region> sample=kit/sub/high.wav key=c#4 tune=-20 transpose=1 volume=0 loop_mode=loop_continuous "
        "loop_start=100 loop_end=299\n"
        "<region> lokey=70 hikey=80\n"
        "<effect> type=reverb\n";
    const std::string path = dir.file("kit/kit.sfz");
    const Instrument instrument = sfzInstrument(path, text);
    EXPECT_EQ(instrument.name, "kit");
    ASSERT_EQ(instrument.zones.size(), 2u);

    const InstrumentZone& a = instrument.zones[0];
    EXPECT_EQ(a.name, "kit.sfz: zone samples\\low tone.wav");
    EXPECT_EQ(a.lowKey, 36);
    EXPECT_EQ(a.highKey, 61);
    EXPECT_EQ(a.rootKey, 49) << "the SFZ's key wins over the file's root key";
    // The first region sets neither tune nor volume, so it takes 10 from its group and -6 from the
    // global header; attenuation counts tenths of a decibel, hence 60.
    EXPECT_EQ(a.detuneCents, 10) << "the group's tune";
    EXPECT_EQ(a.attenuationCb, 60) << "the global volume";
    EXPECT_EQ(a.sampleRate, 32000);
    EXPECT_EQ(a.samples.size(), 1000u);
    ASSERT_TRUE(a.loop) << "the file's own loop";
    EXPECT_EQ(a.loop->start, 200u);
    // The WAV file gives 599 as the loop's last frame, while a zone's end is one past it: 600 -
    // 200 = 400 frames.
    EXPECT_EQ(a.loop->end, 600u);

    const InstrumentZone& b = instrument.zones[1];
    EXPECT_EQ(b.lowKey, 61);
    EXPECT_EQ(b.highKey, 61);
    EXPECT_EQ(b.rootKey, 61);
    // 100 cents of transpose less 20 of tune. The region's tune replaces the group's 10; added to
    // it, the result would be 90.
    EXPECT_EQ(b.detuneCents, 80) << "tune -20 and a semitone up";
    EXPECT_EQ(b.attenuationCb, 0);
    ASSERT_TRUE(b.loop);
    EXPECT_EQ(b.loop->start, 100u);
    EXPECT_EQ(b.loop->end, 300u) << "loop_end is the loop's last frame";

    ASSERT_EQ(instrument.notes.size(), 2u);
    EXPECT_EQ(instrument.notes[0], "kit.sfz: these opcodes are not carried over: set_cc1, #define, ampeg_release, "
                                   "cutoff, <effect>");
    EXPECT_EQ(instrument.notes[1], "kit.sfz: 1 region names no sample and is left out");
}

// A key is 12 * (octave + 1) plus the note's place in the octave, so c4 is 60 and Bb3 is 48 + 11 -
// 1 = 58. g9 reaches 120 + 7 = 127, the highest key; c10 would be 132 and is refused like 128.
TEST(SfzReader, NoteNamesAsSfzWritesThem)
{
    const struct {
        const char* text;
        std::optional<int> key;
    } cases[] = {{"c4", 60}, {"C4", 60}, {"c#4", 61}, {"db4", 61}, {"Bb3", 58}, {"c-1", 0}, {"g9", 127},
                 {"60", 60}, {"127", 127}, {"128", std::nullopt}, {"h4", std::nullopt}, {"c10", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(sfzKey(c.text), c.key) << c.text;
}

TEST(SfzReader, BadValuesAndMissingSamplesAreRefused)
{
    fixtures::TempDir dir;
    EXPECT_NE(errorOf([&] { sfzInstrument(dir.file("x.sfz"), "<region> lokey=70\n"); })
                  .find("has no region that plays a sample"),
              std::string::npos);
    EXPECT_NE(errorOf([&] { sfzInstrument(dir.file("x.sfz"), "<region> sample=none.wav\n"); }).find("none.wav"),
              std::string::npos);
    WavSpec spec;
    spec.samples = sineSamples(440, 44100, 100);
    writeWav(dir.file("a.wav"), spec);
    EXPECT_EQ(errorOf([&] { sfzInstrument(dir.file("x.sfz"), "<region> sample=a.wav hikey=h9\n"); }),
              "The SFZ file " + dir.file("x.sfz") + " cannot be read: x.sfz: zone a.wav has hikey=h9, which is not a key.");
}

namespace {

// Gives each zone the same 100 samples and rate, so that what is chosen or merged hangs on the
// keys, the root, the velocity and what a test changes afterwards.
InstrumentZone zone(const std::string& name, int low, int high, int root, int velocity = 127)
{
    InstrumentZone z;
    z.name = name;
    z.lowKey = low;
    z.highKey = high;
    z.rootKey = root;
    z.highVelocity = velocity;
    z.sampleRate = 32000;
    z.samples.assign(100, 0.25f);
    return z;
}

} // namespace

TEST(InstrumentImport, KeepsTheSixteenZonesThatCoverTheKeyboardBestAndSaysWhichAreLeftOut)
{
    Instrument piano;
    piano.name = "Piano";
    // Twenty zones of six keys, the lowest two also with a soft layer and a narrow zone inside them.
    for (int i = 0; i < 20; ++i)
        piano.zones.push_back(zone("p.sf2: zone loud" + std::to_string(i), 6 * i, 6 * i + 5, 6 * i + 2));
    // The soft layer goes in front, so an import that took the first zone it met on a key would
    // choose wrongly. The loud zones move to the indices 1 to 20, and the inner zone lands at 21.
    piano.zones.insert(piano.zones.begin(), zone("p.sf2: zone soft0", 0, 5, 2, 60));
    piano.zones.push_back(zone("p.sf2: zone inner", 1, 2, 1));
    const auto kept = zonesThatCoverTheKeyboard(piano.zones);
    ASSERT_EQ(kept.size(), 16u);
    EXPECT_EQ(kept.front(), 1u) << "the loud layer wins over the soft one on the same keys";
    for (std::size_t n = 0; n < kept.size(); ++n)
        EXPECT_EQ(kept[n], n + 1) << "the first 16 loud zones, by their keys";

    InstrumentImport import(piano);
    EXPECT_EQ(import.soundCount(), 16u);
    ASSERT_FALSE(import.notes().empty());
    // The six left out are named in the order of the instrument's list, not by key: the inner zone
    // on keys 1 and 2 comes last. Loud zone 16 spans 96 to 101, C7 to F7.
    EXPECT_EQ(import.notes()[0], "6 of the 22 zones are left out (a DSS-1 multisound plays one sound per key, 16 at "
                                 "most, their root keys rising with their keys): p.sf2: zone soft0 (C-1-F-1), p.sf2: zone loud16 (C7-F7), p.sf2: zone loud17 "
                                 "(F#7-B7), p.sf2: zone loud18 (C8-F8), p.sf2: zone loud19 (F#8-B8), p.sf2: zone "
                                 "inner (C#-1-D-1)");

    const Multisound m = import.build("PIANO   ", 32000, 0);
    ASSERT_EQ(m.soundCount(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.params[17 + 36 * i], 6 * i + 5) << "top key of sound " << i;
        EXPECT_EQ(m.params[17 + 36 * i + 1], 6 * i + 2) << "root key of sound " << i;
    }
}

TEST(InstrumentImport, LayersSplitFinerWinAndZonesOfOneSoundOnNeighbouringKeysMerge)
{
    Instrument strings;
    strings.name = "Strings";
    strings.zones.push_back(zone("s: zone pad", 0, 127, 60));  // one sample across the keyboard
    strings.zones.push_back(zone("s: zone low", 0, 41, 20));   // a layer of three
    strings.zones.push_back(zone("s: zone mid", 42, 83, 62));
    strings.zones.push_back(zone("s: zone high", 84, 127, 105));
    // Both choices cover all 128 keys, the three zones with 42 + 42 + 44, so the number of zones
    // decides and not the cover.
    EXPECT_EQ(zonesThatCoverTheKeyboard(strings.zones), (std::vector<std::size_t>{1, 2, 3}));

    // A SoundFont's one sample cut into zones that differ in nothing the DSS-1 has: one sound.
    Instrument piano;
    piano.name = "Piano";
    piano.zones.push_back(zone("p: zone C4", 50, 59, 60));
    piano.zones.push_back(zone("p: zone C4", 60, 62, 60));
    piano.zones.push_back(zone("p: zone C4", 63, 70, 60));
    piano.zones.push_back(zone("p: zone C5", 71, 90, 72));
    piano.zones[2].attenuationCb = 10; // not the same sound any more
    mergeNeighbouringZones(piano.zones);
    ASSERT_EQ(piano.zones.size(), 3u);
    EXPECT_EQ(piano.zones[0].lowKey, 50);
    EXPECT_EQ(piano.zones[0].highKey, 62);
    EXPECT_EQ(piano.zones[1].lowKey, 63);
    // Two sounds of one root cannot both be kept: the one that covers more is.
    InstrumentImport import(piano);
    // Root 60 stands on two zones, of 13 keys (50 to 62) and of 8 (63 to 70). The smaller one
    // goes, and the zone with root 72 is untouched.
    EXPECT_EQ(import.soundCount(), 2u);
    ASSERT_FALSE(import.notes().empty());
    EXPECT_NE(import.notes()[0].find(": p: zone C4 (D#4-A#4)"), std::string::npos) << import.notes()[0];
}

TEST(InstrumentImport, OverlapsGapsTuningAndLevels)
{
    Instrument organ;
    organ.name = "Organ";
    organ.zones.push_back(zone("o: zone a", 0, 50, 40));
    organ.zones.push_back(zone("o: zone b", 40, 90, 70)); // overlaps a: a stops below b
    organ.zones.push_back(zone("o: zone c", 100, 120, 110)); // a gap below: c reaches down into it
    organ.zones[1].detuneCents = 230;                        // two semitones and 30 cents up
    organ.zones[1].attenuationCb = 366;
    organ.zones[2].attenuationCb = 5000;
    InstrumentImport import(organ);
    const Multisound m = import.build("ORGAN   ", 32000, 0);
    ASSERT_EQ(m.soundCount(), 3);
    // Within a sound's 36 bytes, byte 0 is the top key, 1 the root key, 3 the fine tuning and 4
    // the level. The pointer reaches into m and is valid only as long as m lives.
    const std::uint8_t* r = m.params.data() + 17;
    // Zone b begins at 40, so a gives up the keys 40 to 50 and ends at 39. The top keys of b and c
    // stay their own.
    EXPECT_EQ(r[0], 39);
    EXPECT_EQ(r[36], 90);
    EXPECT_EQ(r[72], 120);
    EXPECT_EQ(r[36 + 1], 68) << "whole semitones of the tuning move the root key";
    EXPECT_EQ(r[36 + 3], fineTuneForCents(30));
    EXPECT_EQ(r[4], 64);
    // An attenuation of 36.6 dB takes 16 of the 64 level steps, 64 - 16 = 48; the 500 dB of zone c
    // lie past the last step and stop at 0.
    EXPECT_EQ(r[36 + 4], 48);
    EXPECT_EQ(r[72 + 4], 0);
    EXPECT_NE(std::find(import.notes().begin(), import.notes().end(),
                        "o: zone c: its attenuation of 500.0 dB is beyond the DSS-1's level range and is kept within it"),
              import.notes().end());

    // Roots that fall where the keys rise: the zone that covers more is kept.
    Instrument crossed;
    crossed.name = "X";
    crossed.zones.push_back(zone("x: zone a", 0, 60, 70));
    crossed.zones.push_back(zone("x: zone b", 61, 127, 65));
    InstrumentImport one(crossed);
    // The zones cover 61 and 67 keys. Root 70 followed by root 65 is an order a multisound cannot
    // have, so the one with fewer keys goes.
    EXPECT_EQ(one.soundCount(), 1u);
    EXPECT_EQ(one.notes()[0].substr(0, 28), "1 of the 2 zones are left ou");
    EXPECT_NE(one.notes()[0].find("x: zone a (C-1-C4)"), std::string::npos) << one.notes()[0];

    // A drum kit: every zone from C4, one pitch on every key. The roots then need not stay.
    Instrument kit;
    kit.name = "Kit";
    for (int key : {36, 38, 42}) {
        kit.zones.push_back(zone("k: zone " + std::to_string(key), key, key, 60));
        kit.zones.back().followsKeyboard = false;
    }
    InstrumentImport drums(kit);
    const Multisound d = drums.build("KIT     ", 16000, 0);
    ASSERT_EQ(d.soundCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // A zone that does not follow the keyboard sounds alike on each key, so its root can move
        // without being heard: three roots of 60 become 60, 61 and 62.
        EXPECT_EQ(d.params[17 + 36 * i + 1], i == 0 ? 60 : 60 + i) << "roots rise";
        EXPECT_EQ(d.params[17 + 36 * i + 35], 0x42) << "16000 Hz, the same pitch on every key";
    }
}

TEST(InstrumentImport, MultisoundNamesFromInstrumentNames)
{
    EXPECT_EQ(multisoundNameFor("Grand Piano"), "Grand Pi");
    // The leading blanks, both punctuation marks and the control character drop out; the seven
    // letters left are filled up to eight characters.
    EXPECT_EQ(multisoundNameFor("  *Str?ings\x01"), "Strings ");
    EXPECT_EQ(multisoundNameFor("\xC3\xA9"), "NEW     ");
    EXPECT_EQ(levelForAttenuation(0), 64);
    EXPECT_EQ(levelForAttenuation(366), 48);
    // 146.3 dB over 64 steps is about 2.29 dB a step, the same slope as 36.6 dB over 16. A
    // negative attenuation would be a boost and is held at the full level.
    EXPECT_EQ(levelForAttenuation(1463), 0);
    EXPECT_EQ(levelForAttenuation(-50), 64);
}
