// SPDX-License-Identifier: GPL-3.0-or-later
#include "Chunk.h"
#include "ChunkRecords.h"
#include "ChunkSmpl.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the exact bytes that RIFF chunks produce, comparing them with the layout a SoundFont file
// needs. Each test builds a chunk, serialises it through bytesOf into an in-memory binary stream
// and compares the result with a literal. The expected strings hold zero bytes, so they are given
// an explicit length. The little-endian size after the four-character id counts only the body,
// while totalSize also counts the 8 header bytes.
std::string bytesOf(const Chunk& chunk)
{
    std::ostringstream out(std::ios::binary);
    chunk.write(out);
    return out.str();
}

TEST(ChunkString, PadsToAnEvenLengthWithAtLeastOneZero)
{
    // "EMU8000" has 7 characters, so one zero makes it 8. "STRINGS1" already has 8, needs a zero
    // and is then rounded up to 10. The literal is split before "EMU8000" because its E would
    // otherwise be read as part of the preceding hex escape.
    const struct {
        const char* text;
        std::string expected;
    } rows[] = {
        {"EMU8000", std::string("isng\x08\x00\x00\x00" "EMU8000\0", 16)},
        {"STRINGS1", std::string("isng\x0A\x00\x00\x00" "STRINGS1\0\0", 18)},
        {"", std::string("isng\x02\x00\x00\x00\0\0", 10)},
    };
    for (const auto& row : rows) {
        const ChunkString chunk("isng", row.text);
        EXPECT_EQ(bytesOf(chunk), row.expected) << '"' << row.text << '"';
        EXPECT_EQ(chunk.totalSize(), row.expected.size());
    }
}

TEST(ChunkIdentifier, TakesFourCharactersPaddedWithSpaces)
{
    EXPECT_EQ(ChunkString("ab", "").id, "ab  ");
    EXPECT_EQ(ChunkString("ICMTX", "").id, "ICMT");
    EXPECT_EQ(ChunkRiffList("in").listType, "in  ");
}

TEST(ChunkList, SizesAndWritesItsChildrenInOrder)
{
    const ChunkSFInfo empty;
    EXPECT_EQ(empty.totalSize(), 12u);
    EXPECT_EQ(bytesOf(empty), std::string("LIST\x04\x00\x00\x00INFO", 12));

    ChunkSFRoot root;
    auto info = std::make_unique<ChunkSFInfo>();
    auto ifil = std::make_unique<Chunk_ifil>(2, 1);
    info->add(std::move(ifil));
    EXPECT_EQ(ifil, nullptr); // moved into the list
    info->add(std::make_unique<ChunkString>("INAM", "abc"));
    root.add(std::move(info));
    root.add(std::make_unique<ChunkSFsdta>());
    // Sizes nest: ifil and INAM take 12 bytes each, so INFO holds 4 + 12 + 12 = 28 (0x1C). RIFF
    // holds 4 + 36 + 12 = 52 (0x34).
    EXPECT_EQ(bytesOf(root), std::string("RIFF\x34\x00\x00\x00sfbk"
                                         "LIST\x1C\x00\x00\x00INFO"
                                         "ifil\x04\x00\x00\x00\x02\x00\x01\x00"
                                         "INAM\x04\x00\x00\x00" "abc\0"
                                         "LIST\x04\x00\x00\x00sdta",
                                         60));
    EXPECT_EQ(root.totalSize(), 60u);
}

TEST(ChunkRecords, WriteTheSoundFontLayouts)
{
    Chunk_phdr phdr;
    EXPECT_EQ(phdr.addPreset("ABC", 0x0102), 0u);
    phdr.records[0].library = 0x11223344;
    // One record is 38 bytes (0x26). The second argument of addPreset lands after the two zero
    // words that follow the name.
    EXPECT_EQ(bytesOf(phdr), std::string("phdr\x26\x00\x00\x00", 8) + "ABC" + std::string(17, '\0')
                                 + std::string("\x00\x00\x00\x00\x02\x01\x44\x33\x22\x11", 10) + std::string(8, '\0'));

    // A name longer than the field is cut to 20 characters.
    Chunk_inst inst;
    inst.records.push_back({"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3});
    // A cut name fills all 20 bytes and leaves no terminating zero.
    EXPECT_EQ(bytesOf(inst), std::string("inst\x16\x00\x00\x00" "ABCDEFGHIJKLMNOPQRST\x03\x00", 30));

    Chunk_ibag ibag;
    EXPECT_EQ(ibag.addBag(5, 0x0A0B), 0u);
    EXPECT_EQ(ibag.addBag(6, 0), 1u);
    EXPECT_EQ(bytesOf(ibag), std::string("ibag\x08\x00\x00\x00\x05\x00\x0B\x0A\x06\x00\x00\x00", 16));

    Chunk_igen igen;
    igen.records.push_back({43, 0x7F30});
    EXPECT_EQ(bytesOf(igen), std::string("igen\x04\x00\x00\x00\x2B\x00\x30\x7F", 12));

    Chunk_pmod pmod;
    pmod.records.push_back({1, 2, -3, 4, 5});
    EXPECT_EQ(bytesOf(pmod), std::string("pmod\x0A\x00\x00\x00\x01\x00\x02\x00\xFD\xFF\x04\x00\x05\x00", 18));

    Chunk_shdr shdr;
    SampleHeaderRecord h;
    h.name = "[STRINGS1]_C3";
    h.start = 4;
    h.end = 0x010203;
    h.loopStart = 5;
    h.loopEnd = 6;
    h.sampleRate = 32000;
    h.originalPitch = 48;
    h.pitchCorrection = -51;
    h.sampleType = 1;
    shdr.records.push_back(h);
    // The record is 46 bytes (0x2E): name 20, five 32-bit values, two single bytes and two 16-bit
    // values. The correction -51 is stored as 0xCD.
    EXPECT_EQ(bytesOf(shdr), std::string("shdr\x2E\x00\x00\x00[STRINGS1]_C3\0\0\0\0\0\0\0"
                                         "\x04\x00\x00\x00\x03\x02\x01\x00\x05\x00\x00\x00\x06\x00\x00\x00"
                                         "\x00\x7D\x00\x00\x30\xCD\x00\x00\x01\x00",
                                         54));
}

TEST(ChunkSmplWrite, WritesSixteenBitLittleEndianSamples)
{
    Chunk_smpl smpl;
    smpl.samples = {1, -2, 0x1234};
    EXPECT_EQ(smpl.totalSize(), 14u);
    EXPECT_EQ(bytesOf(smpl), std::string("smpl\x06\x00\x00\x00\x01\x00\xFE\xFF\x34\x12", 14));
}

} // namespace
