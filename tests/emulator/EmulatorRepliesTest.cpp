// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator's answers to each request, byte by byte: lengths, headers, function ids, checksums, payloads,
// the channel rule and the requests it refuses or ignores.
#include "EmulatorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends single requests to an emulator holding its demo data and checks the reply bytes. The
// replies are first checked for length and framing, then their payloads are compared with what the
// emulator's accessors return. The last two tests separate two kinds of refusal: a well-formed
// request for data outside its range gets a data load error, while a malformed, unknown or
// misaddressed message gets no answer at all.
constexpr std::uint8_t kChannel = 5;

struct ReplyCase {
    const char* name;
    Bytes request;
    // Whole reply from F0 to F7. Framing takes 6 bytes, or 7 with a checksum: 6 + 32 * 8 = 262 for
    // the names, 6 + 80 = 86 for a program, and 7 + 12 address bytes + 2 per word for PCM.
    std::size_t length;
    std::uint8_t function;
    bool checksum;
};

TEST(EmulatorReplies, EachRequestGetsItsReplyOfTheExpectedLength)
{
    // The demo's multisound 1 (PLUCK) has 4 sounds; its list has 5 entries.
    const std::vector<ReplyCase> cases = {
        {"program name list", dss1Message(kChannel, 0x17), 262, 0x46, false},
        {"program 3", dss1Message(kChannel, 0x10, {3}), 86, 0x40, false},
        {"program 31", dss1Message(kChannel, 0x10, {31}), 86, 0x40, false},
        {"multisound list", dss1Message(kChannel, 0x16), 8 + 14 * 5, 0x45, true},
        {"multisound 1", dss1Message(kChannel, 0x15, {1}), 24 + 36 * 4, 0x44, true},
        {"2000 words of PCM", pcmRequest(kChannel, 100, 2100), 19 + 2 * 2000, 0x43, true},
        {"last 10 words of memory", pcmRequest(kChannel, 0x40000 - 10, 0x40000), 19 + 20, 0x43, true},
        {"zero words of PCM", pcmRequest(kChannel, 7, 7), 19, 0x43, true},
    };
    Dss1Emulator emulator(kChannel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes reply = emulator.receive(c.request);
        // The size has to be right before the reply is sliced below, so a mismatch ends the whole
        // test and not just this case.
        ASSERT_EQ(reply.size(), c.length);
        // The third byte is 0x30 with the channel in its low four bits, here 0x35.
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 5), (Bytes{0xF0, 0x42, 0x35, 0x0B, c.function}));
        EXPECT_EQ(reply.back(), 0xF7);
        if (c.checksum) {
            EXPECT_TRUE(replyChecksumHolds(reply));
        }
        // Between F0 and F7 a SysEx message may hold only 7-bit bytes, since a set high bit marks
        // a status byte.
        for (std::size_t i = 1; i + 1 < reply.size(); ++i)
            ASSERT_LT(reply[i], 0x80) << "byte " << i;
    }
    EXPECT_EQ(emulator.receive(Bytes{0xF0, 0x42, 0x40, 0xF7}), (Bytes{0xF0, 0x42, 0x35, 0x0B, 0xF7}));
}

TEST(EmulatorReplies, RepliesCarryTheDataItHolds)
{
    Dss1Emulator emulator(kChannel);
    const auto programs = emulator.programs();

    const Bytes names = emulator.receive(dss1Message(kChannel, 0x17));
    for (std::size_t k = 0; k < 32; ++k)
        EXPECT_EQ(std::string(names.begin() + 5 + 8 * k, names.begin() + 13 + 8 * k), programs[k].name);

    // This reply has no checksum, so the 80 parameter bytes from offset 5 run right up to the F7.
    const Bytes program = emulator.receive(dss1Message(kChannel, 0x10, {17}));
    EXPECT_EQ(Bytes(program.begin() + 5, program.begin() + 85), programs[17].params);

    const Bytes list = emulator.receive(dss1Message(kChannel, 0x16));
    const auto entries = emulator.multisoundList();
    ASSERT_EQ(list[5], entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Entries follow the count byte at offset 5 and are 14 bytes apart: a name of 8 and a
        // split length of 6. The fifth starts at 62 and ends before the checksum at 76.
        const auto entry = list.begin() + 6 + 14 * k;
        EXPECT_EQ(std::string(entry, entry + 8), entries[k].name);
        EXPECT_EQ(readSplitValue(&*(entry + 8)), entries[k].length);
    }

    const Bytes block = emulator.receive(dss1Message(kChannel, 0x15, {2}));
    EXPECT_EQ(Bytes(block.begin() + 5, block.end() - 2), emulator.multisoundBlocks()[2]);

    const Bytes pcm = emulator.receive(pcmRequest(kChannel, 12345, 14345));
    // The reply repeats the requested start and end, six bytes each, ahead of the samples; the end
    // is exclusive, so 12345 to 14345 is 2000 words.
    EXPECT_EQ(Bytes(pcm.begin() + 5, pcm.begin() + 17), concat(split(12345), split(14345)));
    EXPECT_EQ(Bytes(pcm.begin() + 17, pcm.end() - 2), emulator.waveMemory(12345, 2000));
}

TEST(EmulatorReplies, RequestsOutsideWhatItHoldsAreAnsweredWithDataLoadError)
{
    // Multisounds count from 0, so 5 is the first number beyond a list of five. A PCM end of
    // 0x40000 is still valid, and 0x40001 is the first that is not.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"multisound beyond the list", dss1Message(kChannel, 0x15, {5})},
        {"multisound number 16", dss1Message(kChannel, 0x15, {16})},
        {"PCM ending one word beyond memory", pcmRequest(kChannel, 0x40000 - 10, 0x40001)},
        {"PCM starting beyond memory", pcmRequest(kChannel, 0x50000, 0x50010)},
        {"PCM ending before its start", pcmRequest(kChannel, 200, 100)},
    };
    Dss1Emulator emulator(kChannel);
    for (const auto& [name, request] : cases)
        EXPECT_EQ(emulator.receive(request), ack(kChannel, 0x24)) << name;
}

TEST(EmulatorReplies, OnlyMessagesForItsChannelAreAnswered)
{
    Dss1Emulator emulator(9);
    const Bytes list = dss1Message(9, 0x16);
    EXPECT_EQ(emulator.receive(list).size(), 8u + 14 * 5);
    // The identity request carries no channel, so it is answered on any, and the reply's 0x39
    // tells which one the emulator listens on.
    EXPECT_EQ(emulator.receive(Bytes{0xF0, 0x42, 0x40, 0xF7}), (Bytes{0xF0, 0x42, 0x39, 0x0B, 0xF7}));

    // Channel names in the labels count from 1 and the bytes from 0, so "channel 1" is sent as 0.
    // A PCM request needs 12 data bytes, two split values of six, and 11 are too few.
    const std::vector<std::pair<const char*, Bytes>> ignored = {
        {"channel 1", dss1Message(0, 0x16)},
        {"channel 11", dss1Message(10, 0x16)},
        {"transfer start on channel 1", dss1Message(0, 0x13)},
        {"transfer start on its own channel", dss1Message(9, 0x13)},
        {"another manufacturer", Bytes{0xF0, 0x41, 0x39, 0x0B, 0x16, 0xF7}},
        {"another model", Bytes{0xF0, 0x42, 0x39, 0x0C, 0x16, 0xF7}},
        {"another format byte", Bytes{0xF0, 0x42, 0x49, 0x0B, 0x16, 0xF7}},
        {"identity request with a channel", Bytes{0xF0, 0x42, 0x49, 0xF7}},
        {"unknown function", dss1Message(9, 0x18)},
        {"list request with a stray byte", dss1Message(9, 0x16, {0})},
        {"program request without a number", dss1Message(9, 0x10)},
        {"program 32", dss1Message(9, 0x10, {32})},
        {"PCM request one byte short", dss1Message(9, 0x14, Bytes(11, 0))},
        {"program change for another channel", Bytes{0xC0, 0x05}},
    };
    // All the messages go to the same emulator, which is what gives the request after the loop its
    // meaning.
    for (const auto& [name, message] : ignored)
        EXPECT_TRUE(emulator.receive(message).empty()) << name;
    // None of them has left it in a state that disturbs the next request.
    EXPECT_EQ(emulator.receive(list).size(), 8u + 14 * 5);
}

} // namespace
