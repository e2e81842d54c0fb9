// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The record is zero except for byte 35, the last of its 36 bytes, so a test sets the sample rate
// code there and leaves the other fields at zero.
Sound soundWith(std::uint8_t byte35, const ByteVector& pcm = {})
{
    Sound s;
    s.record.assign(36, 0);
    s.record[35] = byte35;
    s.pcmData = pcm;
    return s;
}

std::string wavBytes(const Sound& s)
{
    std::ostringstream out(std::ios::binary);
    s.writeWav(out);
    return out.str();
}

// Each byte goes through unsigned char first: where char is signed, 0xD0 would widen to 0xFFFFFFD0
// and spoil the upper bytes. The bytes D0 07 00 00 give 0xD0 + (0x07 << 8) = 2000.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

TEST(SoundSampleRate, FollowsTheCodeInTheLowSixBitsOfByte35)
{
    // The upper two bits must not count: 0x41 & 0x3F is 1, so 24000 Hz, and 0x82 & 0x3F is 2, so
    // 16000 Hz.
    const struct {
        std::uint8_t byte35;
        int hz;
    } rows[] = {{0x00, 32000}, {0x01, 24000}, {0x02, 16000}, {0x03, 48000}, {0x3F, 48000}, {0x41, 24000}, {0x40, 32000}, {0x82, 16000}};
    for (const auto& row : rows)
        EXPECT_EQ(soundWith(row.byte35).sampleRate(), row.hz) << "byte 35 = " << int(row.byte35);
}

TEST(SoundSamples16, DecodesTwelveBitOffsetBinaryWords)
{
    // The 12 bits are bits 2 to 6 of the first byte and the low 7 bits of the second. For 0x04,
    // 0x40 that is 64 * 32 + 1 = 2049; less the offset 2048 and times 16 it gives 16. The rows
    // 0x03, 0x40 and 0xFC, 0xFF show that the remaining bits are ignored.
    const struct {
        std::uint8_t b0, b1;
        std::int16_t sample;
    } rows[] = {{0x00, 0x40, 0}, {0x7C, 0x7F, 32752}, {0x00, 0x00, -32768}, {0x03, 0x40, 0}, {0x04, 0x40, 16},
                {0xFC, 0xFF, 32752}, {0x7C, 0x3F, -16}};
    for (const auto& row : rows) {
        const auto samples = soundWith(0, {row.b0, row.b1}).samples16();
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_EQ(samples[0], row.sample) << int(row.b0) << "," << int(row.b1);
    }
}

TEST(SoundWriteWav, WritesTheExactLittleEndianFile)
{
    // Two words at 24000 Hz: 0 and 32752.
    const std::string bytes = wavBytes(soundWith(0x01, {0x00, 0x40, 0x7C, 0x7F}));
    // The explicit length 48 is needed because the literal holds zero bytes. 0x28 is 36 + 4 data
    // bytes, 0x5DC0 is 24000 Hz and 0xBB80 is 48000 bytes per second.
    const std::string expected("RIFF\x28\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                               "\xC0\x5D\x00\x00\x80\xBB\x00\x00\x02\x00\x10\x00"
                               "data\x04\x00\x00\x00\x00\x00\xF0\x7F",
                               48);
    EXPECT_EQ(bytes, expected);
}

TEST(SoundWriteWav, SizesFollowTheNumberOfWords)
{
    // With 2 bytes a word, 1000 words make 2000 data bytes, a RIFF size of 36 + 2000 and a file of
    // 44 + 2000.
    const struct {
        std::size_t words;
        std::uint8_t byte35;
        std::uint32_t riffSize, byteRate, dataSize;
        std::size_t fileLength;
    } rows[] = {{1000, 0x01, 2036, 48000, 2000, 2044}, {0, 0x00, 36, 64000, 0, 44}, {3, 0x03, 42, 96000, 6, 50}};
    for (const auto& row : rows) {
        const std::string bytes = wavBytes(soundWith(row.byte35, ByteVector(2 * row.words, 0x40)));
        EXPECT_EQ(bytes.size(), row.fileLength);
        EXPECT_EQ(le32(bytes, 4), row.riffSize);
        EXPECT_EQ(le32(bytes, 28), row.byteRate);
        EXPECT_EQ(le32(bytes, 40), row.dataSize);
    }
}

} // namespace
