// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportFixtures.h"
#include "RiffReading.h"
#include "SoundFontBuilder.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// Ends in the slash that readRiff gives a list's path, so a chunk id can follow directly.
const std::string kPdta = "RIFF:sfbk/LIST:pdta/";

// The fixed default date keeps the bytes independent of the day the test runs.
std::string soundFontBytes(const Multisound& m, int year = 2016, int month = 3, int day = 5)
{
    std::ostringstream out(std::ios::binary);
    buildSoundFont(m, year, month, day)->write(out);
    return out.str();
}

// One four-byte generator record. The defaulted comparison lets whole lists be compared at once.
struct Generator4 {
    std::uint16_t generator, amount;
    bool operator==(const Generator4&) const = default;
};

std::vector<Generator4> generators(const std::string& body)
{
    std::vector<Generator4> out;
    for (std::size_t at = 0; at + 4 <= body.size(); at += 4)
        out.push_back({le16At(body, at), le16At(body, at + 2)});
    return out;
}

// Cuts a 20-byte name field at its first zero. A name filling all 20 bytes has none, and find then
// returns npos, which keeps the whole field.
std::string name20(const std::string& body, std::size_t at)
{
    const std::string field = body.substr(at, 20);
    return field.substr(0, field.find('\0'));
}

// Three sounds whose loops lie well inside, span the whole sound, and cover two words near the
// start, so that each needs different guard points. The top keys 47, 71 and 127 split the keyboard
// between them.
Multisound strings1()
{
    return makeMultisound("STRINGS1", {{100, 47, 48, 10, 50, 0x00, 64, 64},
                                       {120, 71, 60, 0, 120, 0x01, 0, 32},
                                       {140, 127, 96, 2, 2, 0x43, 127, 1}});
}

TEST(SoundFontBuilder, MapsAMultisoundToOnePresetOneInstrumentAndAZonePerSound)
{
    const auto chunks = readRiff(soundFontBytes(strings1()));
    const std::string phdr = findChunk(chunks, kPdta + "phdr").body;
    ASSERT_EQ(phdr.size(), 2 * 38u);
    EXPECT_EQ(name20(phdr, 0), "STRINGS1");
    EXPECT_EQ(phdr.substr(20, 18), std::string(18, '\0')); // preset 0, bank 0, bag 0, reserved 0
    EXPECT_EQ(name20(phdr, 38), "EOP");
    // The closing record's bag index ends the range of the preset before it: bags 0 up to 1, so
    // one zone.
    EXPECT_EQ(le16At(phdr, 38 + 24), 1);
    EXPECT_EQ(findChunk(chunks, kPdta + "pbag").body, std::string("\0\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(findChunk(chunks, kPdta + "pmod").body, std::string(10, '\0'));
    // Generator 41 (0x29) names the instrument, here number 0; the four zero bytes after it are
    // the closing record.
    EXPECT_EQ(findChunk(chunks, kPdta + "pgen").body, std::string("\x29\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(findChunk(chunks, kPdta + "imod").body, std::string(10, '\0'));

    const std::string inst = findChunk(chunks, kPdta + "inst").body;
    ASSERT_EQ(inst.size(), 2 * 22u);
    EXPECT_EQ(name20(inst, 0), "STRINGS1-Inst");
    EXPECT_EQ(le16At(inst, 20), 0);
    EXPECT_EQ(name20(inst, 22), "EOI");
    EXPECT_EQ(le16At(inst, 42), 4); // a global zone and three sample zones

    // The global zone (no sampleID) carries the release and sustain for every zone; then each
    // zone's generators in the order keyRange, scaleTuning, initialAttenuation, sampleModes, sampleID.
    const std::vector<Generator4> expected = {
        {38, 3600}, {37, 0},
        {43, 0 | 47 << 8}, {56, 100}, {48, 0}, {54, 1}, {53, 0},
        {43, 48 | 71 << 8}, {56, 100}, {48, 731}, {54, 1}, {53, 1},
        {43, 72 | 127 << 8}, {56, 0}, {48, 1440}, {54, 1}, {53, 2},
        {60, 0}};
    // A key range packs the lowest key in the low byte and the highest in the high byte. Each zone
    // starts one key above the previous top key: 47 is followed by 48 to 71. The third sound's
    // 0x43 has bit 6 set, hence its scaleTuning of 0.
    EXPECT_EQ(generators(findChunk(chunks, kPdta + "igen").body), expected);
    // Each four-byte record starts with the index of its zone's first generator: 0 for the global
    // zone with its two, then 2, 7 and 12 for zones of five, and 17 for the closing record.
    EXPECT_EQ(findChunk(chunks, kPdta + "ibag").body,
              std::string("\x00\0\0\0\x02\0\0\0\x07\0\0\0\x0C\0\0\0\x11\0\0\0", 20));

    const std::string shdr = findChunk(chunks, kPdta + "shdr").body;
    ASSERT_EQ(shdr.size(), 4 * 46u);
    // Positions count sample points from the start of smpl, not bytes. The first sound takes 100 +
    // 46 = 146 points and the second 4 + 120 + 4 + 46 = 174, so the third begins at 320. Its loop
    // starts at word 2, so two guard points in front are enough to make four before the loop:
    // start 322, loop 324 to 326.
    const struct {
        const char* name;
        std::uint32_t start, end, loopStart, loopEnd, rate;
        int pitch, correction;
    } samples[] = {
        // 100 words, loop 10..60: no guard needed before it, none after.
        {"[STRINGS1]_C3", 0, 100, 10, 60, 32000, 48, 0},
        // 120 words looped whole: 4 guard points each side, after the 46 zeros of the first.
        {"[STRINGS1]_C4", 146 + 4, 146 + 4 + 124, 146 + 4, 146 + 4 + 120, 24000, 60, -51},
        {"[STRINGS1]_C7", 146 + 174 + 2, 146 + 174 + 2 + 140, 146 + 174 + 4, 146 + 174 + 6, 48000, 96, 50},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = 46 * i;
        SCOPED_TRACE(samples[i].name);
        EXPECT_EQ(name20(shdr, at), samples[i].name);
        EXPECT_EQ(le32At(shdr, at + 20), samples[i].start);
        EXPECT_EQ(le32At(shdr, at + 24), samples[i].end);
        EXPECT_EQ(le32At(shdr, at + 28), samples[i].loopStart);
        EXPECT_EQ(le32At(shdr, at + 32), samples[i].loopEnd);
        EXPECT_EQ(le32At(shdr, at + 36), samples[i].rate);
        EXPECT_EQ(static_cast<unsigned char>(shdr[at + 40]), samples[i].pitch);
        // The correction is a signed byte: -51 is stored as 205 and would fail the comparison if
        // read as unsigned.
        EXPECT_EQ(static_cast<signed char>(shdr[at + 41]), samples[i].correction);
        EXPECT_EQ(le16At(shdr, at + 42), 0);
        // Type 1 is a mono sample, which is why the link field before it is 0.
        EXPECT_EQ(le16At(shdr, at + 44), 1);
    }
    EXPECT_EQ(name20(shdr, 138), "EOS");
    EXPECT_EQ(shdr.substr(138 + 20), std::string(26, '\0'));
    // Two bytes per point, with 46 zero points after the last sound as well: 508 points, 1016
    // bytes.
    EXPECT_EQ(findChunk(chunks, "RIFF:sfbk/LIST:sdta/smpl").body.size(), 2u * (146 + 174 + 2 + 140 + 46));
}

TEST(SoundFontBuilder, WritesTheInfoStringsInOrder)
{
    const auto chunks = readRiff(soundFontBytes(strings1(), 2016, 3, 5));
    std::vector<std::pair<std::string, std::string>> info;
    // The INFO list's own path equals the prefix too, so it has to be left out by its id.
    for (const auto& c : chunks)
        if (c.path.rfind("RIFF:sfbk/LIST:INFO/", 0) == 0 && c.id != "LIST")
            info.emplace_back(c.id, c.body);
    // Each string carries a closing zero and, where needed, a second one to make the size even:
    // eight characters take 10 bytes, seven take 8.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ifil", std::string("\x02\0\x01\0", 4)},
        {"INAM", std::string("STRINGS1\0\0", 10)},
        {"isng", std::string("EMU8000\0", 8)},
        {"IENG", std::string("Zorvaline\0", 10)},
        {"ICOP", soundFontCopyright() + std::string(soundFontCopyright().size() % 2 == 0 ? 2 : 1, '\0')},
        {"ISFT", std::string("Tabrel\0\0", 8)},
        {"ICRD", std::string("March 5, 2016\0", 14)},
        {"ICMT", std::string("This soundfont is based on a multisound from the Korg DSS-1\0", 60)},
    };
    EXPECT_EQ(info, expected);
    EXPECT_FALSE(soundFontCopyright().empty());
    // The three lists in order.
    EXPECT_EQ(chunks[1].path, "RIFF:sfbk/LIST:INFO/");
    // The indices follow from the file order: 0 is RIFF, 1 the INFO list, 2 to 9 its eight chunks,
    // 10 sdta, 11 smpl and 12 pdta.
    EXPECT_EQ(chunks[10].path, "RIFF:sfbk/LIST:sdta/");
    EXPECT_EQ(chunks[12].path, "RIFF:sfbk/LIST:pdta/");
}

TEST(SoundFontBuilder, NamesTheDateInEnglish)
{
    const struct {
        int y, m, d;
        const char* text;
    } rows[] = {{2016, 3, 5, "March 5, 2016"}, {1999, 12, 31, "December 31, 1999"}, {2030, 1, 1, "January 1, 2030"},
                {2026, 9, 17, "September 17, 2026"}};
    for (const auto& row : rows)
        EXPECT_EQ(soundFontDate(row.y, row.m, row.d), row.text);
}

TEST(SoundFontBuilder, RoundsTuneAndLevelHalvesAwayFromZero)
{
    // The value 64 is the centre. The range is lopsided, with 64 steps below it and 63 above, so
    // the ends are -51 and 50.
    const struct {
        std::uint8_t fineTune;
        int cents;
    } tunes[] = {{0, -51}, {1, -50}, {63, -1}, {64, 0}, {65, 1}, {100, 29}, {127, 50}};
    for (const auto& row : tunes)
        EXPECT_EQ(pitchCorrection(row.fineTune), row.cents) << int(row.fineTune);
    // Levels above 64 give a negative attenuation, compared here as its 16-bit pattern: -1440 is
    // 64096. The byte 0x80 counts as -128, which is 192 steps below 64 and so three times the 1463
    // of level 0.
    const struct {
        std::uint8_t level;
        int centibels;
    } levels[] = {{64, 0}, {63, 23}, {48, 366}, {32, 731}, {1, 1440}, {0, 1463}, {127, static_cast<std::uint16_t>(-1440)},
                  {0x80, 4389}};
    for (const auto& row : levels)
        EXPECT_EQ(initialAttenuation(row.level), row.centibels) << int(row.level);
}

TEST(SoundFontBuilder, LoopSwitchOffKeepsLoopPointsButPlaysOnce)
{
    const auto chunks = readRiff(soundFontBytes(makeMultisound("ONESHOT", {{100, 127, 60, 0, 100}}, false)));
    const auto gens = generators(findChunk(chunks, kPdta + "igen").body);
    // Index 5 is the only zone's sampleModes: two global generators come first, then keyRange,
    // scaleTuning and initialAttenuation.
    EXPECT_EQ(gens[5], (Generator4{54, 0}));
    const std::string shdr = findChunk(chunks, kPdta + "shdr").body;
    EXPECT_EQ(le32At(shdr, 20), 4u);  // leading guard still there
    // Four leading guard points, 100 words and four trailing guard points; the loop end at 104
    // stops short of the trailing ones.
    EXPECT_EQ(le32At(shdr, 24), 108u);
    EXPECT_EQ(le32At(shdr, 28), 4u);
    EXPECT_EQ(le32At(shdr, 32), 104u);
}

TEST(SoundFontBuilder, AMultisoundWithoutSoundsGivesAnInstrumentWithoutZones)
{
    Multisound empty = makeMultisound("EMPTY", {});
    const auto chunks = readRiff(soundFontBytes(empty));
    // Not an empty sample chunk, which players refuse: the 46 zero points of the format.
    EXPECT_EQ(findChunk(chunks, "RIFF:sfbk/LIST:sdta/smpl").body, std::string(2 * 46, '\0'));
    // A single closing record: without sounds the global zone is left out as well.
    EXPECT_EQ(findChunk(chunks, kPdta + "ibag").body, std::string(4, '\0'));
    EXPECT_EQ(generators(findChunk(chunks, kPdta + "igen").body), (std::vector<Generator4>{{60, 0}}));
    const std::string inst = findChunk(chunks, kPdta + "inst").body;
    // Offset 42 is the closing record's bag index. At 0, equal to the instrument's own, it gives
    // the instrument an empty range of zones.
    EXPECT_EQ(le16At(inst, 42), 0);
    const std::string shdr = findChunk(chunks, kPdta + "shdr").body;
    ASSERT_EQ(shdr.size(), 46u);
    EXPECT_EQ(name20(shdr, 0), "EOS");
}

TEST(SoundFontBuilder, WriteSoundFontDatesTheFileTodayInUtc)
{
    // The day is taken before and after the write, so a run that crosses midnight UTC still
    // matches one of the two.
    const boost::gregorian::date before = boost::gregorian::day_clock::universal_day();
    std::ostringstream out(std::ios::binary);
    strings1().writeSoundFont(out);
    const boost::gregorian::date after = boost::gregorian::day_clock::universal_day();
    const std::string icrd = findChunk(readRiff(out.str()), "RIFF:sfbk/LIST:INFO/ICRD").body;
    const std::string text = icrd.substr(0, icrd.find('\0'));
    EXPECT_TRUE(text == soundFontDate(before.year(), before.month(), before.day())
                || text == soundFontDate(after.year(), after.month(), after.day()))
        << text;
}

// The rows show the low bits choosing the rate: 0 gives 32000, 1 gives 24000, 2 gives 16000 and 3
// gives 48000. So 0xC1 has the rate of code 1 with a fixed pitch.
TEST(SoundFontBuilder, ASoundKeepsItsPitchOnEveryKeyWhenEitherHighBitOfByte35IsSet)
{
    // Bits 6 and 7 of byte 35 both take the sound off the keyboard's pitch; the rate comes from
    // the low six bits alone.
    const struct {
        std::uint8_t byte35;
        std::uint16_t scaleTuning;
        std::uint32_t rate;
    } rows[] = {{0x00, 100, 32000}, {0x03, 100, 48000}, {0x40, 0, 32000}, {0x80, 0, 32000}, {0x82, 0, 16000}, {0xC1, 0, 24000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.byte35));
        const auto chunks = readRiff(soundFontBytes(makeMultisound("TUNE", {{100, 127, 60, 0, 100, row.byte35}})));
        const auto gens = generators(findChunk(chunks, kPdta + "igen").body);
        // ASSERT leaves the test at once, so the index below cannot reach past a short list.
        ASSERT_GE(gens.size(), 4u);
        // Index 3 follows the two global generators and the zone's keyRange. An amount of 100 is a
        // semitone per key; 0 gives every key the same pitch.
        EXPECT_EQ(gens[3], (Generator4{56, row.scaleTuning}));
        EXPECT_EQ(le32At(findChunk(chunks, kPdta + "shdr").body, 36), row.rate);
    }
}

} // namespace
