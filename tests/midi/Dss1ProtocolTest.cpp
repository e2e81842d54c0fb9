// SPDX-License-Identifier: GPL-3.0-or-later
// Dss1Protocol over the real MidiIoDevice and a scripted instrument: request bytes, reply tests
// and every failure message.
#include "Dss1Protocol.h"
#include "MidiIoDevice.h"
#include "ScriptedDriver.h"
#include "SplitValue.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class Dss1ProtocolTest : public ::testing::Test {
protected:
    Dss1ProtocolTest()
    {
        auto driver = std::make_unique<ScriptedDriver>();
        state = driver->state();
        drivers.add(std::move(driver));
        device.open("Scripted In", "Scripted Out");
        protocol.device = &device;
    }

    // Each request is answered with the next reply of the list (nothing once it runs out).
    void replies(std::vector<Bytes> list)
    {
        std::lock_guard lock(state->mutex);
        auto queue = std::make_shared<std::vector<Bytes>>(std::move(list));
        auto next = std::make_shared<std::size_t>(0);
        state->responder = [queue, next](const Bytes&) -> std::vector<Bytes> {
            if (*next >= queue->size())
                return {};
            return {(*queue)[(*next)++]};
        };
    }
    void answerAll(const Bytes& reply)
    {
        std::lock_guard lock(state->mutex);
        state->responder = [reply](const Bytes&) { return std::vector<Bytes>{reply}; };
    }
    std::vector<Bytes> sent()
    {
        std::lock_guard lock(state->mutex);
        return state->sent;
    }

    MidiDrivers drivers;
    std::shared_ptr<ScriptedDriver::State> state;
    MidiIoDevice device{drivers};
    Dss1Protocol protocol;
};

Bytes split(int value)
{
    Bytes bytes(6);
    writeSplitValue(bytes.data(), value);
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A PCM reply of w words whose sample bytes are given, with its checksum.
Bytes pcmReply(int address, const Bytes& samples)
{
    Bytes data = concat({split(address), split(address + static_cast<int>(samples.size() / 2)), samples});
    data.push_back(dss1Checksum(data.data(), data.size()));
    return frame(0, 0x43, data);
}

TEST(Dss1Checksum, KnownValues)
{
    const Bytes a{0x01, 0x02, 0x03}, b{0x7F, 0x7F};
    EXPECT_EQ(dss1Checksum(a.data(), a.size()), 0x06);
    EXPECT_EQ(dss1Checksum(b.data(), b.size()), 0x7E);
}

TEST(ChannelSetting, AtolRuleModuloSixteen)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"1", 0}, {"10", 9}, {"16", 15}, {"17", 0}, {"0", 15}, {"", 15}, {"abc", 15}, {"3x", 2}, {" 5", 4}};
    for (const auto& [text, index] : cases)
        EXPECT_EQ(channelIndexFromSetting(text), index) << '"' << text << '"';
}

TEST_F(Dss1ProtocolTest, RequestBytesOnChannelsZeroAndNine)
{
    for (const std::uint8_t channel : {std::uint8_t{0}, std::uint8_t{9}}) {
        state->sent.clear();
        protocol.channel = channel;
        const std::uint8_t n = 0x30 + channel;
        answerAll(ack(0x23, channel)); // the replies do not matter here
        protocol.identify();
        protocol.sendTransferStart();
        errorOf([&] { protocol.requestProgramNames(); });
        errorOf([&] { protocol.requestProgram(5); });
        errorOf([&] { protocol.requestMultisoundList(); });
        errorOf([&] { protocol.requestMultisound(3); });
        protocol.dumpMultisoundList(1, concat({Bytes{1}, Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, split(100)}));
        protocol.dumpMultisound(Bytes{2, 0x10, 0x20});
        Bytes sink(8);
        errorOf([&] { protocol.requestPcm(2000, 4, sink, 0); });
        protocol.dumpPcm(4001, 2, Bytes{0, 0, 0x11, 0x22, 0x33, 0x44}, 2);
        protocol.selectFirstProgram();

        const Bytes listData = concat({Bytes{1}, Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, split(100)});
        const Bytes pcmData = concat({split(4001), split(4003), Bytes{0x11, 0x22, 0x33, 0x44}});
        // The requests that an acknowledgement does not answer are made three times.
        const Bytes names{0xF0, 0x42, n, 0x0B, 0x17, 0xF7}, program{0xF0, 0x42, n, 0x0B, 0x10, 0x05, 0xF7},
            list{0xF0, 0x42, n, 0x0B, 0x16, 0xF7}, multisound{0xF0, 0x42, n, 0x0B, 0x15, 0x03, 0xF7},
            pcm = concat({Bytes{0xF0, 0x42, n, 0x0B, 0x14}, split(2000), split(2004), Bytes{0xF7}});
        const std::vector<Bytes> expected = {
            {0xF0, 0x42, 0x40, 0xF7},
            {0xF0, 0x42, 0x30, 0x0B, 0x13, 0xF7},
            names, names, names,
            program, program, program,
            list, list, list,
            multisound, multisound, multisound,
            concat({Bytes{0xF0, 0x42, n, 0x0B, 0x45}, listData, Bytes{dss1Checksum(listData.data(), listData.size()), 0xF7}}),
            {0xF0, 0x42, n, 0x0B, 0x44, 0x02, 0x10, 0x20, 0x32, 0xF7},
            pcm, pcm, pcm,
            concat({Bytes{0xF0, 0x42, n, 0x0B, 0x43}, pcmData, Bytes{dss1Checksum(pcmData.data(), pcmData.size()), 0xF7}}),
            {static_cast<std::uint8_t>(0xC0 + channel), 0x00},
        };
        EXPECT_EQ(sent(), expected) << "channel " << int(channel);
    }
}

TEST_F(Dss1ProtocolTest, WriteProgramSendsDumpThenWriteRequest)
{
    protocol.channel = 2;
    Bytes params(80);
    for (std::size_t i = 0; i < 80; ++i)
        params[i] = static_cast<std::uint8_t>(i);
    replies({ack(0x23, 2), ack(0x21, 2)});
    protocol.writeProgram(7, "PIANO  1", params);
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], concat({Bytes{0xF0, 0x42, 0x32, 0x0B, 0x40}, params, Bytes{'P', 'I', 'A', 'N', 'O', ' ', ' ', '1', 0xF7}}));
    EXPECT_EQ(messages[1], (Bytes{0xF0, 0x42, 0x32, 0x0B, 0x11, 0x07, 0xF7}));

    // A short block is filled with zeros and a short name with spaces; the dump is always 94 bytes.
    replies({ack(0x23, 2), ack(0x21, 2)});
    protocol.writeProgram(1, "ABC", Bytes{9, 8, 7});
    Bytes padded{9, 8, 7};
    padded.resize(80, 0);
    EXPECT_EQ(sent()[2], concat({Bytes{0xF0, 0x42, 0x32, 0x0B, 0x40}, padded, Bytes{'A', 'B', 'C', ' ', ' ', ' ', ' ', ' ', 0xF7}}));
}

TEST_F(Dss1ProtocolTest, WriteProgramFailures)
{
    const Bytes params(80, 0);
    const struct {
        Bytes dumpAnswer, writeAnswer;
        std::size_t sent; // dumps and write requests, every one made three times before it fails
    } cases[] = {
        {ack(0x24), ack(0x21), 3}, // no write request after a refused dump
        {ack(0x23), ack(0x22), 4},
        {ack(0x23), Bytes{0xF0, 0x42, 0x30, 0x21, 0xF7}, 4}, // five bytes: not an acknowledgement
    };
    for (const auto& c : cases) {
        state->sent.clear();
        {
            std::lock_guard lock(state->mutex);
            state->responder = [&c](const Bytes& request) {
                return std::vector<Bytes>{request[4] == 0x40 ? c.dumpAnswer : c.writeAnswer};
            };
        }
        EXPECT_EQ(errorOf([&] { protocol.writeProgram(1, "ABCDEFGH", params); }), "Program read failed.");
        EXPECT_EQ(sent().size(), c.sent);
    }
}

TEST_F(Dss1ProtocolTest, IdentifyAnswers)
{
    const std::string noAnswer = "Could not communicate with the DSS-1.";
    const struct {
        Bytes answer;
        std::optional<std::uint8_t> channel;
        std::string required; // what the check before a transfer on channel 1 says
    } cases[] = {
        {{0xF0, 0x42, 0x30, 0x0B, 0xF7}, 0, "(no error)"},
        {{0xF0, 0x42, 0x3F, 0x0B, 0xF7}, 15, // any channel identifies, but a transfer needs its own
         "The DSS-1 answered on MIDI channel 16, not on channel 1 as set. Set the channel to 16, or set the DSS-1 "
         "to channel 1."},
        {{0xF0, 0x42, 0x30, 0x0B, 0x00, 0xF7}, std::nullopt, noAnswer},
        {{0xF0, 0x41, 0x30, 0x0B, 0xF7}, std::nullopt, noAnswer},
        {{0xF0, 0x42, 0x30, 0x0C, 0xF7}, std::nullopt, noAnswer},
    };
    for (const auto& c : cases) {
        answerAll(c.answer);
        EXPECT_EQ(protocol.identify(), c.channel.has_value());
        EXPECT_EQ(protocol.identifyChannel(), c.channel);
        EXPECT_EQ(errorOf([&] { requireDss1OnChannel(protocol, noAnswer); }), c.required);
    }
}

TEST(Dss1ProtocolClosed, IdentifyNeedsAnOpenDevice)
{
    MidiDrivers drivers;
    MidiIoDevice device(drivers);
    Dss1Protocol protocol{&device, 0};
    EXPECT_EQ(errorOf([&] { protocol.identify(); }), "The MIDI input or output device is not open.");
}

TEST_F(Dss1ProtocolTest, ProgramNamesTakeExactlyTheReply)
{
    Bytes names;
    for (int k = 0; k < 32; ++k)
        for (int i = 0; i < 8; ++i)
            names.push_back(static_cast<std::uint8_t>(i == 0 ? 'A' + k % 26 : ' '));
    answerAll(frame(0, 0x46, names));
    const auto result = protocol.requestProgramNames();
    ASSERT_EQ(result.size(), 32u);
    EXPECT_EQ(result[0], "A       ");
    EXPECT_EQ(result[31], "F       ");

    Bytes longer = names;
    longer.insert(longer.end(), 10, 'X');
    answerAll(frame(0, 0x46, longer)); // fills the 262 bytes without its F7: not the name list
    EXPECT_EQ(errorOf([&] { protocol.requestProgramNames(); }), "Receive error.");

    answerAll(frame(0, 0x46, Bytes(names.begin(), names.end() - 1))); // 261 bytes
    EXPECT_EQ(errorOf([&] { protocol.requestProgramNames(); }), "Receive error.");
}

TEST_F(Dss1ProtocolTest, ProgramReplyMustBe86Bytes)
{
    Bytes params(80, 0x11);
    answerAll(frame(0, 0x40, params));
    EXPECT_EQ(protocol.requestProgram(3), params);
    answerAll(frame(0, 0x40, Bytes(79, 0x11)));
    EXPECT_EQ(errorOf([&] { protocol.requestProgram(3); }), "Program read failed.");
}

TEST_F(Dss1ProtocolTest, MultisoundListReplies)
{
    const Bytes entry = concat({Bytes{'S', 'T', 'R', 'I', 'N', 'G', 'S', '1'}, split(1234)});
    const Bytes list = concat({Bytes{1}, entry});
    answerAll(frame(0, 0x45, concat({list, Bytes{dss1Checksum(list.data(), list.size())}})));
    EXPECT_EQ(protocol.requestMultisoundList(), list);
    answerAll(frame(0, 0x45, concat({list, Bytes{static_cast<std::uint8_t>(dss1Checksum(list.data(), list.size()) ^ 1)}})));
    EXPECT_EQ(errorOf([&] { protocol.requestMultisoundList(); }), "Receive error."); // a damaged list

    answerAll(frame(0, 0x45, Bytes{0, 0})); // empty list: eight bytes
    EXPECT_EQ(protocol.requestMultisoundList(), Bytes{0});

    // Claims three, brings one: the other two would be made of its checksum, its F7 and zeros.
    answerAll(frame(0, 0x45, concat({Bytes{3}, entry, Bytes{0}})));
    EXPECT_EQ(errorOf([&] { protocol.requestMultisoundList(); }), "Receive error.");
    answerAll(frame(0, 0x45, concat({Bytes{1}, entry}))); // the checksum missing
    EXPECT_EQ(errorOf([&] { protocol.requestMultisoundList(); }), "Receive error.");

    answerAll(frame(0, 0x45, Bytes{0}));
    EXPECT_EQ(errorOf([&] { protocol.requestMultisoundList(); }), "Receive error.");

    answerAll(frame(0, 0x45, Bytes{17, 0})); // more entries than its reply can hold
    EXPECT_NE(errorOf([&] { protocol.requestMultisoundList(); }).find("more than the 16"), std::string::npos);
}

TEST_F(Dss1ProtocolTest, MultisoundBlockReplies)
{
    Bytes block(17 + 36, 0x01);
    block[0] = 2;
    block[15] = 0x41; // loop on, one sound
    const auto withSum = [](const Bytes& b) { return concat({b, Bytes{dss1Checksum(b.data(), b.size())}}); };
    answerAll(frame(0, 0x44, withSum(block)));
    EXPECT_EQ(protocol.requestMultisound(2), block);
    EXPECT_EQ(errorOf([&] { protocol.requestMultisound(3); }), "Multisound read failed."); // multisound 2's block
    answerAll(frame(0, 0x44, concat({block, Bytes{0}})));
    EXPECT_EQ(errorOf([&] { protocol.requestMultisound(2); }), "Multisound read failed."); // a damaged block

    Bytes tooMany(17, 0);
    tooMany[15] = 17;
    answerAll(frame(0, 0x44, concat({tooMany, Bytes{0}})));
    EXPECT_NE(errorOf([&] { protocol.requestMultisound(0); }).find("more than the 16"), std::string::npos);

    answerAll(frame(0, 0x44, Bytes(17, 0))); // 23 bytes
    EXPECT_EQ(errorOf([&] { protocol.requestMultisound(0); }), "Multisound read failed.");
    Bytes twoSounds = block;
    twoSounds[15] = 0x42; // claims a second sound whose record did not come
    answerAll(frame(0, 0x44, withSum(twoSounds)));
    EXPECT_EQ(errorOf([&] { protocol.requestMultisound(2); }), "Multisound read failed.");
    answerAll(ack(0x24));
    EXPECT_EQ(errorOf([&] { protocol.requestMultisound(0); }), "Multisound read failed.");
}

TEST_F(Dss1ProtocolTest, PcmRequestChecks)
{
    const Bytes samples{0x04, 0x40, 0x7C, 0x7F, 0x00, 0x01};
    Bytes destination(10, 0xEE);
    answerAll(pcmReply(100, samples));
    protocol.requestPcm(100, 3, destination, 2);
    EXPECT_EQ(destination, (Bytes{0xEE, 0xEE, 0x04, 0x40, 0x7C, 0x7F, 0x00, 0x01, 0xEE, 0xEE}));

    Bytes shortReply = pcmReply(100, samples);
    shortReply.erase(shortReply.end() - 2); // one byte short: F7 where the checksum belongs
    answerAll(shortReply);
    EXPECT_EQ(errorOf([&] { protocol.requestPcm(100, 3, destination, 0); }), "Received data checksum failed.");

    Bytes wrongSum = pcmReply(100, samples);
    wrongSum[wrongSum.size() - 2] ^= 0x01;
    answerAll(wrongSum);
    EXPECT_EQ(errorOf([&] { protocol.requestPcm(100, 3, destination, 0); }), "Received data checksum failed.");

    // A byte with bit 7 set ends the message where it stands: a short reply, which fails at once,
    // even where the seven-bit sum of what came matches the checksum position that did not.
    answerAll(frame(0, 0x43, concat({split(0), split(1), Bytes{0x40, 0x80, 0x00}})));
    EXPECT_EQ(errorOf([&] { protocol.requestPcm(0, 1, destination, 0); }), "Received data checksum failed.");
    Bytes highBit = pcmReply(100, samples);
    highBit[17] = 0x84;
    answerAll(highBit);
    EXPECT_EQ(errorOf([&] { protocol.requestPcm(100, 3, destination, 0); }), "Received data checksum failed.");
    answerAll(pcmReply(101, samples)); // the words of another address range
    EXPECT_EQ(errorOf([&] { protocol.requestPcm(100, 3, destination, 0); }), "Received data checksum failed.");

    Bytes small(4);
    EXPECT_NE(errorOf([&] { protocol.requestPcm(0, 3, small, 0); }), "(no error)"); // never written past its end
    EXPECT_EQ(small, Bytes(4, 0));
}

// Replies that are not one whole sample-data dump of this channel. Each would have passed the
// checksum and high-bit tests alone: the bytes that did not come read as zero, and zero samples
// with a zero checksum look like a valid dump.
TEST_F(Dss1ProtocolTest, PcmReplyThatIsNotAWholeDumpFailsTheChecksum)
{
    const Bytes zeros(2, 0);
    Bytes longer = pcmReply(0, zeros); // the buffer fills before its F7: the last byte taken is data
    longer.insert(longer.end() - 1, {0x00, 0x00});
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"identity answer", {0xF0, 0x42, 0x30, 0x0B, 0xF7}},
        {"status byte in the header", {0xF0, 0x42, 0x90}},
        {"system-common byte in the header", {0xF0, 0x42, 0x30, 0xF3}},
        {"another message of the same length", frame(0, 0x44, concat({split(0), split(1), zeros, Bytes{0}}))},
        {"longer than the request", longer},
    };
    for (const auto& [name, reply] : cases) {
        answerAll(reply);
        Bytes destination(2, 0x55);
        EXPECT_EQ(errorOf([&] { protocol.requestPcm(0, 1, destination, 0); }), "Received data checksum failed.") << name;
        EXPECT_EQ(destination, Bytes(2, 0x55)) << name;
    }
    // The instrument on another channel is told as the identity check tells it.
    answerAll(frame(1, 0x43, concat({split(0), split(1), zeros, Bytes{0}})));
    Bytes untouched(2, 0x55);
    EXPECT_EQ(errorOf([&] { protocol.requestPcm(0, 1, untouched, 0); }),
              "The DSS-1 answered on MIDI channel 2, not on channel 1 as set. Set the channel to 2, or set the DSS-1 "
              "to channel 1.");
    EXPECT_EQ(untouched, Bytes(2, 0x55));
    answerAll(pcmReply(0, zeros)); // the same zero samples in a whole dump are taken
    Bytes destination(2, 0x55);
    protocol.requestPcm(0, 1, destination, 0);
    EXPECT_EQ(destination, zeros);
}

// A system-common byte inside a reply fails that reply at once with its own message: it is
// neither dropped like a real-time byte (which would shift the data) nor waited out.
TEST_F(Dss1ProtocolTest, SystemCommonByteInsideAReplyFailsItAtOnce)
{
    const Bytes samples{0x04, 0x40, 0x7C, 0x7F};
    const auto start = std::chrono::steady_clock::now();
    for (std::uint8_t common = 0xF1; common <= 0xF6; ++common) {
        Bytes pcm = pcmReply(100, samples);
        pcm.insert(pcm.begin() + 18, common);
        answerAll(pcm);
        Bytes destination(4, 0x55);
        EXPECT_NE(errorOf([&] { protocol.requestPcm(100, 2, destination, 0); }), "(no error)") << int(common);
        EXPECT_EQ(destination, Bytes(4, 0x55)) << int(common);

        Bytes names = frame(0, 0x46, Bytes(256, 'A'));
        names.insert(names.begin() + 100, common);
        answerAll(names);
        EXPECT_EQ(errorOf([&] { protocol.requestProgramNames(); }), "Receive error.") << int(common);

        Bytes program = frame(0, 0x40, Bytes(80, 0x11));
        program.insert(program.begin() + 40, common);
        answerAll(program);
        EXPECT_EQ(errorOf([&] { protocol.requestProgram(0); }), "Program read failed.") << int(common);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)); // no time-out was waited for
}

TEST_F(Dss1ProtocolTest, DumpAcknowledgements)
{
    const std::vector<std::pair<Bytes, bool>> answers = {
        {ack(0x23), true}, {ack(0x24), false}, {ack(0x21), false}, {Bytes{0xF0, 0x42, 0x30, 0x23, 0xF7}, false},
        {frame(0, 0x23, {0}), false}, // fills the six-byte buffer without its F7
        {ack(0x23, 1), false}};        // another channel's
    for (const auto& [answer, accepted] : answers) {
        answerAll(answer);
        const Bytes block(17, 0);
        const std::string channel = "The DSS-1 answered on MIDI channel 2, not on channel 1 as set. Set the channel to "
                                    "2, or set the DSS-1 to channel 1.";
        const bool otherChannel = answer == ack(0x23, 1), taken = accepted;
        const auto failure = [&](const char* own) { return taken ? "(no error)" : otherChannel ? channel : own; };
        EXPECT_EQ(errorOf([&] { protocol.dumpMultisound(block); }), failure("Program read failed."));
        EXPECT_EQ(errorOf([&] { protocol.dumpMultisoundList(0, Bytes{0}); }), failure("Program read failed."));
        EXPECT_EQ(errorOf([&] { protocol.dumpPcm(0, 1, Bytes{1, 2}, 0); }), failure("PCM data send failed."));
    }
    answerAll(ack(0x23));
    EXPECT_NE(errorOf([&] { protocol.dumpPcm(0, 2, Bytes{1, 2}, 0); }), "(no error)"); // source too short
}

TEST_F(Dss1ProtocolTest, DeviceErrorsPassThrough)
{
    state->failSends = true;
    EXPECT_EQ(errorOf([&] { protocol.sendTransferStart(); }), "Error writing to device.");
    EXPECT_EQ(errorOf([&] { protocol.selectFirstProgram(); }), "Error writing to device.");
}

} // namespace

namespace {

// A spoiled reply is asked for again, told to the notice, and the good one is taken; a reply
// that stays spoiled ends with the request's own message after the third try.
TEST_F(Dss1ProtocolTest, SpoiledRepliesAreAskedForAgain)
{
    std::vector<std::string> notices;
    protocol.notice = [&](const std::string& line) { notices.push_back(line); };
    const Bytes params(80, 0x11);
    replies({frame(0, 0x41, params), frame(0, 0x40, Bytes(40, 0x11)), frame(0, 0x40, params)});
    EXPECT_EQ(protocol.requestProgram(4), params);
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "Asked the DSS-1 again for program 5 (try 2 of 3): another kind of message came back.",
                           "Asked the DSS-1 again for program 5 (try 3 of 3): it came cut short."}));

    notices.clear();
    replies({ack(0x24), ack(0x24), ack(0x24), ack(0x23)});
    EXPECT_EQ(errorOf([&] { protocol.dumpMultisound(Bytes(17, 0)); }), "Program read failed.");
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(sent().size(), 6u); // and the fourth answer was never asked for
}

// A MIDI Thru loop sends the request's own bytes back: that ends at once, without a retry.
TEST_F(Dss1ProtocolTest, ARequestThatComesBackIsAThruLoop)
{
    state->responder = [](const Bytes& request) { return std::vector<Bytes>{request}; };
    EXPECT_EQ(errorOf([&] { protocol.identify(); }), kThruLoopMessage);
    EXPECT_EQ(errorOf([&] { requireDss1OnChannel(protocol, "no answer"); }), kThruLoopMessage);
    state->sent.clear();
    EXPECT_EQ(errorOf([&] { protocol.requestMultisoundList(); }), kThruLoopMessage);
    Bytes destination(4000);
    EXPECT_EQ(errorOf([&] { protocol.requestPcm(0, 2000, destination, 0); }), kThruLoopMessage);
    // A dump longer than its acknowledgement's buffer comes back as far as the buffer holds.
    EXPECT_EQ(errorOf([&] { protocol.dumpPcm(0, 2000, destination, 0); }), kThruLoopMessage);
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(destination, Bytes(4000, 0));
}

} // namespace
