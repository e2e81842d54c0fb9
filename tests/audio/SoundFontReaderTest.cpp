// SPDX-License-Identifier: GPL-3.0-or-later
// SoundFonts read as instruments: one written by the export read back, a table of damaged ones
// each refused with the check that failed, and one built chunk by chunk with a stereo pair and
// generators at both levels.
#include "Chunk.h"
#include "ChunkRecords.h"
#include "ChunkSmpl.h"
#include "InstrumentImport.h"
#include "SoundFontInstrument.h"
#include "SoundFontReader.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

namespace {

// Takes SoundFont bytes through the reader and on to an instrument, checking zones, loops, samples
// and error texts. The bytes come either from a synthetic multisound written by the export, or
// from chunks assembled by hand where the export's output has no such case. Damage is done by
// finding a chunk's identifier in a good file and overwriting bytes near it, so the helpers here
// depend on the RIFF layout. Errors are compared as text; an empty string means that nothing was
// thrown. The last test carries its instrument one step further, into the parameters of a
// multisound.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::vector<std::uint8_t> soundFontBytes(const Multisound& multisound)
{
    std::ostringstream out;
    multisound.writeSoundFont(out);
    const std::string text = out.str();
    return {text.begin(), text.end()};
}

// The offset of the first chunk with this identifier (its header).
std::size_t chunkAt(const std::vector<std::uint8_t>& bytes, const char* id)
{
    // The search starts after the 12 bytes of RIFF, size and form. It also finds list types: for
    // "pdta" the result is the type word, with the list's size 4 bytes before it and its "LIST" 8
    // bytes before.
    for (std::size_t i = 12; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, id, 4) == 0)
            return i;
    throw std::runtime_error(std::string("no chunk ") + id);
}

// RIFF numbers are little-endian: 0x7FFFFFF0 is stored as F0 FF FF 7F. All four bytes from the
// offset on must already exist, as the vector is not enlarged.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Three sounds at 24 kHz with their own keys, levels and loops (one from the sound's first word).
Multisound strings()
{
    // The fields are words, top key, root, loop start, loop length, rate byte, fine tune and
    // level. A sound's lowest key follows from the top key before it, which gives 0-47, 48-71 and
    // 72-100.
    return makeMultisound("STRINGS1", {{300, 47, 36, 0, 300, 0x01, 64, 64},
                                       {400, 71, 60, 200, 200, 0x01, 70, 48},
                                       {500, 100, 84, 498, 2, 0x01, 64, 20}});
}

} // namespace

TEST(SoundFontReader, ReadsTheExportsSoundFontBack)
{
    const SoundFont font(soundFontBytes(strings()), "STRINGS1.sf2");
    ASSERT_EQ(font.presets.size(), 1u);
    EXPECT_EQ(font.presets[0].name, "STRINGS1");
    EXPECT_EQ(font.name(), "STRINGS1");
    ASSERT_EQ(font.samples.size(), 3u);
    EXPECT_EQ(font.samples[1].name, "[STRINGS1]_C4");
    EXPECT_EQ(font.samples[1].sampleRate, 24000u);

    const Instrument instrument = soundFontInstrument(font, 0);
    ASSERT_EQ(instrument.zones.size(), 3u);
    EXPECT_EQ(instrument.notes, std::vector<std::string>{});
    const struct {
        int low, high, root;
        double detune, attenuation;
        std::size_t loopStart, loopEnd;
    } expected[] = {{0, 47, 36, 0, 0, 0, 300}, {48, 71, 60, 5, 366, 200, 400}, {72, 100, 84, 0, 1006, 498, 500}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const InstrumentZone& z = instrument.zones[i];
        EXPECT_EQ(z.name, "STRINGS1.sf2: zone " + font.samples[i].name);
        EXPECT_EQ(z.lowKey, expected[i].low);
        EXPECT_EQ(z.highKey, expected[i].high);
        EXPECT_EQ(z.rootKey, expected[i].root);
        EXPECT_EQ(z.detuneCents, expected[i].detune);
        EXPECT_EQ(z.attenuationCb, expected[i].attenuation);
        EXPECT_EQ(z.sampleRate, 24000);
        ASSERT_TRUE(z.loop);
        // Loop points count from the zone's own first sample, not from the start of the shared
        // sample data; otherwise the second zone could not start its loop at 200.
        EXPECT_EQ(z.loop->start, expected[i].loopStart);
        EXPECT_EQ(z.loop->end, expected[i].loopEnd);
        ASSERT_EQ(z.samples.size(), expected[i].loopEnd) << "the guard points after a continuous loop are not kept";
        // Scaling by 2048 and adding the zero line turns the float back into a 12-bit word, so
        // -1.0 is 0 and 0.0 is 2048. The comparison is exact because such words fit a float
        // without rounding.
        for (std::size_t w = 0; w < z.samples.size(); ++w)
            ASSERT_EQ(z.samples[w] * 2048.0f + 2048.0f, static_cast<float>(fixtureWord(i, w))) << w;
    }
}

TEST(SoundFontReader, DamagedFilesAreRefusedWithTheCheckThatFailed)
{
    const std::vector<std::uint8_t> good = soundFontBytes(strings());
    using Mutation = std::function<void(std::vector<std::uint8_t>&)>;
    // The reason is only a part of the message, since the full text can hold byte positions that
    // depend on the fixture.
    const struct {
        const char* name;
        Mutation mutate;
        const char* reason;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "it is too short for a RIFF header (0 bytes)"},
        {"no RIFF", [](auto& b) { b[3] = 'X'; }, "it is no RIFF file"},
        {"a WAV file", [](auto& b) { std::memcpy(b.data() + 8, "WAVE", 4); }, "a RIFF file of the form WAVE, not a SoundFont"},
        {"truncated", [](auto& b) { b.resize(b.size() - 100); }, "the file is cut short"},
        {"cut inside a chunk header", [](auto& b) {
             // The file now ends between the identifier of shdr and its size field.
             b.resize(chunkAt(b, "shdr") + 4);
             // The RIFF and pdta sizes are both corrected to the shortened file. Without this the
             // check for a file cut short would answer before the one for a broken chunk header.
             put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
             put32(b, chunkAt(b, "pdta") - 8 + 4, static_cast<std::uint32_t>(b.size() - chunkAt(b, "pdta")));
         }, "the pdta list ends inside the header of a chunk"},
        {"smpl beyond its list", [](auto& b) { put32(b, chunkAt(b, "smpl") + 4, 0x7FFFFFF0); },
         "its smpl chunk at byte"},
        {"LIST beyond the RIFF chunk", [](auto& b) { put32(b, chunkAt(b, "pdta") - 4, 0x7FFFFFF0); },
         "but the RIFF chunk holds only"},
        {"odd smpl", [](auto& b) {
             // The odd size runs one byte into the pad the reader then skips: the list stays whole.
             const std::size_t at = chunkAt(b, "smpl");
             // Three bytes are enough to read the size, as the fixture's 1200 words take only a
             // few thousand bytes.
             put32(b, at + 4, (b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16)) - 1);
         }, "its smpl chunk holds an odd number of bytes"},
        {"missing shdr", [](auto& b) { std::memcpy(b.data() + chunkAt(b, "shdr"), "xhdr", 4); },
         "its pdta list has no shdr chunk"},
        {"missing pdta", [](auto& b) { std::memcpy(b.data() + chunkAt(b, "pdta"), "xdta", 4); },
         "it has no pdta list"},
        {"missing smpl", [](auto& b) { std::memcpy(b.data() + chunkAt(b, "smpl"), "smpX", 4); },
         "its sdta list has no smpl chunk"},
        {"bag past its chunk", [](auto& b) {
             // The closing "EOI" record's bag index, the last two bytes of the inst chunk.
             const std::size_t inst = chunkAt(b, "inst");
             // An instrument's zones run from its own bag index to that of the next record, so
             // raising the closing record's index stretches STRINGS1-Inst beyond the bags that
             // exist.
             const std::size_t size = b[inst + 4] | (b[inst + 5] << 8);
             b[inst + 8 + size - 2] = 0x99;
         }, "the zones of the instrument STRINGS1-Inst lie outside its ibag chunk"},
        {"generators past their chunk", [](auto& b) {
             // Past the 8-byte header and one 4-byte bag record, the write hits the low byte of
             // the second bag's generator index, which then is at least 240.
             const std::size_t ibag = chunkAt(b, "ibag");
             b[ibag + 8 + 4] = 0xF0; // zone 0's first generator
         }, "has generators outside its igen chunk"},
        {"records cut", [](auto& b) { put32(b, chunkAt(b, "pmod") + 4, 9); b[chunkAt(b, "pmod") + 8 + 9] = 0; },
         "its pmod chunk is 9 bytes long, not a whole number of 10-byte records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so that no earlier mutation can cause the error found.
        std::vector<std::uint8_t> bytes = good;
        c.mutate(bytes);
        const std::string error = errorOf([&] { SoundFont(bytes, "bad.sf2"); });
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the prefix.
        EXPECT_EQ(error.rfind("The SoundFont bad.sf2 cannot be read: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // A sample header that reaches past the sample data is refused when its zone is read.
    std::vector<std::uint8_t> bytes = good;
    // After the 8-byte chunk header, a sample record has 20 bytes of name and 4 of start, so
    // offset 24 is the end of the first sample.
    put32(bytes, chunkAt(bytes, "shdr") + 8 + 24, 0x00FFFFFF);
    // Construction must succeed here: the sample's bounds are checked only when the instrument is
    // built.
    const SoundFont font(bytes, "bad.sf2");
    EXPECT_NE(errorOf([&] { soundFontInstrument(font, 0); }).find("its sample [STRINGS1]_C2 (data points"),
              std::string::npos);
}

namespace {

// A SoundFont built chunk by chunk: a stereo pair (left and right samples linked to each other,
// played by two zones on keys 0-59) and a mono sample on 60-127 with its own root key, coarse tune
// and loop; an instrument global zone with an attenuation; a preset zone on keys 0-100 with a
// fine tune of its own.
std::vector<std::uint8_t> stereoSoundFont()
{
    // In 16-bit samples full scale is 32768, so the constant values stand for 0.5 on the left,
    // -0.25 on the right and 0.125 for the mono sample.
    auto smpl = std::make_unique<Chunk_smpl>();
    const SamplePlacement left = smpl->addSound(std::vector<std::int16_t>(100, 16384), 10, 90);
    const SamplePlacement right = smpl->addSound(std::vector<std::int16_t>(100, -8192), 10, 90);
    const SamplePlacement mono = smpl->addSound(std::vector<std::int16_t>(200, 4096), 50, 150);
    auto shdr = std::make_unique<Chunk_shdr>();
    const auto header = [&](const char* name, const SamplePlacement& p, std::uint16_t link, std::uint16_t type) {
        SampleHeaderRecord r;
        r.name = name;
        r.start = p.start;
        r.end = p.end;
        r.loopStart = p.loopStart;
        r.loopEnd = p.loopEnd;
        r.sampleRate = 22050;
        r.originalPitch = 60;
        r.sampleLink = link;
        r.sampleType = type;
        shdr->records.push_back(r);
    };
    // The link is the index of the partner's header, so Left names 1 and Right names 0. The types
    // are 4 for left, 2 for right and 1 for mono.
    header("Left", left, 1, 4);
    header("Right", right, 0, 2);
    header("Mono", mono, 0, 1);
    // SoundFont record lists end with a closing record, which is no sample. The same holds for
    // EOI, EOP and the blank modulators and generators below.
    header("EOS", {}, 0, 0);

    auto igen = std::make_unique<Chunk_igen>();
    auto ibag = std::make_unique<Chunk_ibag>();
    const auto zone = [&](std::vector<GeneratorRecord> generators) {
        // The bag must be added before its generators, because it stores the index of the first of
        // them. The four zones start at 0, 1, 4 and 7.
        ibag->addBag(static_cast<std::uint16_t>(igen->records.size()), 0);
        igen->records.insert(igen->records.end(), generators.begin(), generators.end());
    };
    // A first zone without a sampleID is global: its generators are defaults for the instrument's
    // other zones.
    zone({{sfgen::initialAttenuation, 100}}); // the global zone
    // A key range packs the lowest key into the low byte and the highest into the high byte. The
    // format wants keyRange first in a zone and sampleID last.
    zone({{sfgen::keyRange, 0 | (59 << 8)}, {sfgen::sampleModes, 1}, {sfgen::sampleID, 0}});
    zone({{sfgen::keyRange, 0 | (59 << 8)}, {sfgen::sampleModes, 1}, {sfgen::sampleID, 1}});
    zone({{sfgen::keyRange, 60 | (127 << 8)}, {sfgen::overridingRootKey, 72}, {sfgen::coarseTune, 1},
          {sfgen::sampleModes, 3}, {sfgen::sampleID, 2}});
    // The closing bag holds index 12, which is where the last zone's generators end.
    ibag->addBag(static_cast<std::uint16_t>(igen->records.size()), 0);
    igen->records.push_back({sfgen::endOper, 0});
    auto inst = std::make_unique<Chunk_inst>();
    inst->records.push_back({"Stereo", 0});
    // Bag index 4 gives the instrument bags 0 to 3, the global zone among them.
    inst->records.push_back({"EOI", 4});
    auto imod = std::make_unique<Chunk_imod>();
    imod->records.push_back({});

    auto pgen = std::make_unique<Chunk_pgen>();
    pgen->records = {{sfgen::keyRange, 0 | (100 << 8)}, {sfgen::fineTune, 10}, {sfgen::instrument, 0}, {0, 0}};
    auto pbag = std::make_unique<Chunk_pbag>();
    pbag->addBag(0);
    // The preset's only zone has generators 0 to 2; index 3 is the closing generator.
    pbag->addBag(3);
    auto pmod = std::make_unique<Chunk_pmod>();
    pmod->records.push_back({});
    auto phdr = std::make_unique<Chunk_phdr>();
    phdr->addPreset("Duo", 0);
    phdr->addPreset("EOP", 1);

    ChunkSFRoot root;
    auto info = std::make_unique<ChunkSFInfo>();
    info->add(std::make_unique<Chunk_ifil>(2, 1));
    auto sdta = std::make_unique<ChunkSFsdta>();
    sdta->add(std::move(smpl));
    // The format fixes the order of the lists (info, sample data, then records) and that of the
    // nine chunks inside pdta, so the add calls must keep it.
    auto pdta = std::make_unique<ChunkSFpdta>();
    pdta->add(std::move(phdr));
    pdta->add(std::move(pbag));
    pdta->add(std::move(pmod));
    pdta->add(std::move(pgen));
    pdta->add(std::move(inst));
    pdta->add(std::move(ibag));
    pdta->add(std::move(imod));
    pdta->add(std::move(igen));
    pdta->add(std::move(shdr));
    root.add(std::move(info));
    root.add(std::move(sdta));
    root.add(std::move(pdta));
    std::ostringstream out;
    root.write(out);
    const std::string text = out.str();
    return {text.begin(), text.end()};
}

} // namespace

TEST(SoundFontReader, StereoPairsAreMixedAndBothLevelsOfGeneratorsCount)
{
    const SoundFont font(stereoSoundFont(), "duo.sf2");
    const Instrument duo = soundFontInstrument(font, 0);
    EXPECT_EQ(duo.name, "Duo");
    // The instrument has three zones with samples, but the left and right ones become one.
    ASSERT_EQ(duo.zones.size(), 2u);
    const InstrumentZone& pair = duo.zones[0];
    EXPECT_EQ(pair.name, "duo.sf2: zone Left");
    EXPECT_EQ(pair.lowKey, 0);
    EXPECT_EQ(pair.highKey, 59);
    // The sample has 100 points, but with a continuous loop nothing after the loop end at 90 is
    // kept.
    ASSERT_EQ(pair.samples.size(), 90u);
    // The mix is the mean of both sides: (0.5 - 0.25) / 2 = 0.125.
    EXPECT_EQ(pair.samples[0], 0.125f) << "left 0.5 and right -0.25 mixed";
    EXPECT_EQ(pair.attenuationCb, 100) << "the global zone's";
    EXPECT_EQ(pair.detuneCents, 10) << "the preset's fine tune";
    EXPECT_EQ(duo.notes, std::vector<std::string>{"duo.sf2: zone Left and Right: the left and right samples are mixed "
                                                  "to one, as a DSS-1 sound is mono"});

    const InstrumentZone& mono = duo.zones[1];
    EXPECT_EQ(mono.lowKey, 60);
    EXPECT_EQ(mono.highKey, 100) << "the preset's keys bound the instrument's";
    // The zone's overriding root key wins over the pitch of 60 in the sample header.
    EXPECT_EQ(mono.rootKey, 72);
    // Coarse tune 1 is 100 cents, and the preset's fine tune adds its 10 to that.
    EXPECT_EQ(mono.detuneCents, 110);
    EXPECT_EQ(mono.sampleRate, 22050);
    EXPECT_EQ(mono.samples.size(), 200u) << "loop and release: what follows the loop is kept";
    ASSERT_TRUE(mono.loop);
    EXPECT_EQ(mono.loop->start, 50u);
    EXPECT_EQ(mono.loop->end, 150u);

    InstrumentImport import(duo);
    const Multisound m = import.build("DUO     ", 24000, 0);
    // Sound parameters start at 17 and take 36 bytes per sound, with the top key at offset 0, the
    // root at 1 and the level at 4. The whole semitone in the 110 cents moves the root from 72 to
    // 71.
    EXPECT_EQ(m.params[17 + 36 + 1], 71) << "a semitone up: one key lower";
    // At 0.04 dB per centibel, 100 centibels are 4 dB, which is four steps below the full level of
    // 64.
    EXPECT_EQ(m.params[17 + 4], 60) << "100 centibels below full level";
    EXPECT_EQ(m.params[17], 59);
    EXPECT_EQ(m.params[17 + 36], 100);
}
