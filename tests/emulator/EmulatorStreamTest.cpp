// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator's MIDI IN as a byte stream (fragments, real-time bytes, broken messages) and its injected faults.
#include "EmulatorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Feeds the emulator's MIDI input as a raw byte stream and checks that its answers depend on the
// messages and not on how they arrive. A fixed dialogue is sent whole, in pieces and mixed with
// real-time bytes, and must give the same answers each time. Further tests cut messages short,
// look at the received log and send an oversized dump. The fault tests run a faulty emulator, next
// to a healthy one where a reference is needed, and check that a fault does its own damage and
// ends when cleared.
constexpr std::uint8_t kChannel = 2;

// A dialogue touching every kind of exchange: identity, list, PCM, a program dump, a write and a PCM dump.
Bytes dialogue()
{
    Bytes params(80, 0x21);
    Bytes d = concat(Bytes{0xF0, 0x42, 0x40, 0xF7}, dss1Message(kChannel, 0x16));
    d = concat(d, pcmRequest(kChannel, 500, 900));
    // A program dump is 80 parameter bytes followed by the eight letters of the name; the write
    // after it names the program to store it in.
    d = concat(d, dss1Message(kChannel, 0x40, concat(params, Bytes{'F', 'R', 'A', 'G', 'M', 'E', 'N', 'T'})));
    d = concat(d, dss1Message(kChannel, 0x11, {9}));
    // 200 bytes are 100 words, so this changes words 600 to 699. The closing request reads 500 to
    // 899 and thus shows whether the dump arrived intact.
    d = concat(d, pcmDump(kChannel, 600, Bytes(200, 0x33)));
    return concat(d, pcmRequest(kChannel, 500, 900));
}

Bytes withoutRealTime(Bytes bytes)
{
    // Safe to filter by value, as SysEx data stays below 0x80 and both F0 and F7 lie below 0xF8.
    bytes.erase(std::remove_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0xF8; }), bytes.end());
    return bytes;
}

TEST(EmulatorStream, AnswersDoNotDependOnHowTheBytesArrive)
{
    const Bytes input = dialogue();
    Dss1Emulator whole(kChannel);
    const Bytes expected = whole.receive(input);
    // In order: identity, list, 400 words of PCM, three six-byte acknowledgements and the same 400
    // words again, 1739 bytes in all.
    ASSERT_EQ(expected.size(), 5u + 78 + (19 + 800) + 6 + 6 + 6 + (19 + 800));

    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{1000}}) {
        Dss1Emulator emulator(kChannel);
        Bytes answers;
        // The last piece may be shorter than the others, hence the min.
        for (std::size_t i = 0; i < input.size(); i += piece)
            answers = concat(answers, emulator.receive(input.data() + i, std::min(piece, input.size() - i)));
        EXPECT_EQ(answers, expected) << "pieces of " << piece;
    }

    // Real-time bytes of every kind between any two bytes, inside messages and between them.
    Bytes noisy;
    for (std::size_t i = 0; i < input.size(); ++i) {
        // The remainder walks through 0xF8 to 0xFF, so each of the eight values comes up again and
        // again.
        noisy.push_back(static_cast<std::uint8_t>(0xF8 + i % 8));
        noisy.push_back(input[i]);
    }
    Dss1Emulator emulator(kChannel);
    EXPECT_EQ(emulator.receive(noisy), expected);
}

TEST(EmulatorStream, BrokenMessagesAreDroppedUnanswered)
{
    const Bytes list = dss1Message(kChannel, 0x16);
    // The request without its closing F7, so the message is still open when the next byte comes.
    const Bytes head(list.begin(), list.end() - 1);
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"a request cut by a new F0", concat(head, list)},
        {"a request cut by a note on", concat(concat(head, Bytes{0x92, 60, 100}), list)},
        {"a stray F7 and data bytes", concat(Bytes{0xF7, 0x16, 0x42}, list)},
    };
    // Every system-common byte (MTC quarter frame, song position, song select, the two undefined
    // ones, tune request) ends a SysEx message as any status byte does.
    for (std::uint8_t common = 0xF1; common <= 0xF6; ++common)
        cases.push_back({"a request cut by system-common " + std::to_string(common),
                         concat(concat(head, Bytes{common, 1}), list)});
    for (const auto& [name, input] : cases) {
        Dss1Emulator emulator(kChannel);
        // 78 bytes is exactly one list reply: the cut request adds nothing, and the whole one
        // after it is still understood.
        EXPECT_EQ(emulator.receive(input).size(), 8u + 14 * 5) << name;
    }
}

TEST(EmulatorStream, ItLogsTheMessagesItReceived)
{
    Dss1Emulator emulator(kChannel);
    const Bytes otherChannel = dss1Message(7, 0x16);
    const Bytes dump = pcmDump(kChannel, 0, Bytes(400, 0x01));
    // The message for another channel is logged although it gets no answer; the real-time byte and
    // the program change are neither logged nor counted.
    emulator.receive(concat(concat(otherChannel, Bytes{0xF8, 0xC2, 1}), dump));
    EXPECT_EQ(emulator.messagesReceived(), 2u);
    // The dump is 419 bytes long and is kept only up to the logging limit, which must not exceed
    // that length for this slice to be valid.
    EXPECT_EQ(emulator.receivedLog(),
              (std::vector<Bytes>{otherChannel, Bytes(dump.begin(), dump.begin() + Dss1Emulator::kLoggedBytes)}));
    emulator.clearReceivedLog();
    EXPECT_TRUE(emulator.receivedLog().empty());
    // One message more than the log holds pushes out the request for program 0. The remainder
    // keeps the program number within 0 to 31.
    for (std::size_t i = 0; i < Dss1Emulator::kLoggedMessages + 1; ++i)
        emulator.receive(dss1Message(kChannel, 0x10, {static_cast<std::uint8_t>(i % 32)}));
    const auto log = emulator.receivedLog();
    ASSERT_EQ(log.size(), Dss1Emulator::kLoggedMessages);
    EXPECT_EQ(log.front(), dss1Message(kChannel, 0x10, {1})) << "the oldest goes first";
    // Clearing the log does not reset this count, so the first two messages are still in it.
    EXPECT_EQ(emulator.messagesReceived(), 2u + Dss1Emulator::kLoggedMessages + 1);
}

TEST(EmulatorStream, AMessageLongerThanWaveMemoryIsRefused)
{
    Dss1Emulator emulator(kChannel);
    const Bytes before = emulator.waveMemory();
    // One word more than the memory holds, with a correct checksum, so that is not what gets it
    // refused.
    const Bytes huge = pcmDump(kChannel, 0, Bytes(2 * 0x40000 + 2, 0x11));
    EXPECT_EQ(emulator.receive(huge), ack(kChannel, 0x24));
    EXPECT_EQ(emulator.waveMemory(), before);
}

struct FaultCase {
    const char* name;
    EmulatorFaults faults;
    // Both emulators start out alike on the same channel; healthy supplies the reply that faulty
    // would have given.
    std::function<void(Dss1Emulator& faulty, Dss1Emulator& healthy)> check;
};

Bytes identity()
{
    return {0xF0, 0x42, 0x40, 0xF7};
}

TEST(EmulatorStream, EachFaultShowsAsDescribed)
{
    const Bytes list = dss1Message(kChannel, 0x16);
    const Bytes pcm = pcmRequest(kChannel, 0, 100);
    const Bytes dump = pcmDump(kChannel, 0, Bytes(20, 0x15));
    const Bytes write = dss1Message(kChannel, 0x11, {0});
    const std::vector<FaultCase> cases = {
        {"no answer", {.noAnswer = true},
         [&](Dss1Emulator& f, Dss1Emulator&) {
             EXPECT_TRUE(f.receive(identity()).empty());
             EXPECT_TRUE(f.receive(list).empty());
             const Bytes wave = f.waveMemory();
             EXPECT_TRUE(f.receive(dump).empty());
             // The fault silences more than the answer: the dump must not be stored either.
             EXPECT_EQ(f.waveMemory(), wave);
         }},
        {"no identity answer", {.noIdentityAnswer = true},
         [&](Dss1Emulator& f, Dss1Emulator& h) {
             EXPECT_TRUE(f.receive(identity()).empty());
             EXPECT_EQ(f.receive(list), h.receive(list));
         }},
        {"wrong checksum in the 2nd PCM reply", {.wrongChecksumInPcmReply = 2},
         [&](Dss1Emulator& f, Dss1Emulator& h) {
             const Bytes good = h.receive(pcm);
             EXPECT_EQ(f.receive(pcm), good);
             const Bytes bad = f.receive(pcm);
             ASSERT_EQ(bad.size(), good.size());
             EXPECT_FALSE(replyChecksumHolds(bad));
             // Even a wrong checksum has to stay a 7-bit byte, or it would break the message
             // instead of just failing the sum.
             EXPECT_LT(bad[bad.size() - 2], 0x80);
             EXPECT_TRUE(std::equal(bad.begin(), bad.end() - 2, good.begin()));
             // Only the second reply is hit, so a receiver that asks again gets good data.
             EXPECT_EQ(f.receive(pcm), good);
         }},
        {"data load error on the 2nd dump", {.dataLoadErrorOnDump = 2},
         [&](Dss1Emulator& f, Dss1Emulator&) {
             EXPECT_EQ(f.receive(list).size(), 78u); // requests are not dumps
             EXPECT_EQ(f.receive(dump), ack(kChannel, 0x23));
             const Bytes second = pcmDump(kChannel, 50, Bytes(20, 0x2A));
             EXPECT_EQ(f.receive(second), ack(kChannel, 0x24));
             // Words 50 to 59 do not overlap the first dump at 0 to 9, so a fresh emulator shows
             // what they held before.
             EXPECT_EQ(f.waveMemory(50, 10), Dss1Emulator(kChannel).waveMemory(50, 10));
             // The same dump sent again is the third, so it is accepted and stored.
             EXPECT_EQ(f.receive(second), ack(kChannel, 0x23));
             EXPECT_EQ(f.waveMemory(50, 10), Bytes(20, 0x2A));
         }},
        {"write error", {.writeError = true},
         [&](Dss1Emulator& f, Dss1Emulator&) {
             // With another program in the output buffer, a write to program 0 that went through
             // despite the error could be seen in the programs.
             f.receive(Bytes{0xC2, 5}); // output buffer = program 5
             const auto programs = f.programs();
             EXPECT_EQ(f.receive(write), ack(kChannel, 0x22));
             EXPECT_EQ(f.programs(), programs);
         }},
        {"replies cut short", {.cutRepliesShort = true},
         [&](Dss1Emulator& f, Dss1Emulator& h) {
             // Three bytes are missing from the end of each reply: 5 become 2, an
             // acknowledgement's 6 become 3.
             EXPECT_EQ(f.receive(identity()), (Bytes{0xF0, 0x42}));
             EXPECT_EQ(f.receive(write), (Bytes{0xF0, 0x42, 0x32}));
             const Bytes full = h.receive(pcm);
             EXPECT_EQ(f.receive(pcm), Bytes(full.begin(), full.end() - 3));
         }},
        {"silent after the 2nd message", {.silentAfterMessage = 2},
         [&](Dss1Emulator& f, Dss1Emulator&) {
             // Both messages come in one call and are still answered; the silence begins with the
             // third.
             EXPECT_EQ(f.receive(concat(identity(), list)).size(), 5u + 78);
             EXPECT_TRUE(f.receive(identity()).empty());
             const Bytes wave = f.waveMemory();
             EXPECT_TRUE(f.receive(dump).empty());
             EXPECT_EQ(f.waveMemory(), wave);
         }},
        {"real-time noise", {.realTimeNoise = true},
         [&](Dss1Emulator& f, Dss1Emulator& h) {
             const Bytes expected = concat(h.receive(identity()), h.receive(pcm));
             const Bytes noisy = concat(f.receive(identity()), f.receive(pcm));
             EXPECT_EQ(withoutRealTime(noisy), expected);
             EXPECT_GE(noisy.front(), 0xF8);
             EXPECT_GE(noisy.back(), 0xF8);
             // At least one real-time byte for every five of the reply: 5 + 219 = 224 bytes must
             // grow to 268 or more.
             EXPECT_GE(noisy.size(), expected.size() + expected.size() / 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New emulators for each case, so no counter or changed memory carries over to the next.
        Dss1Emulator faulty(kChannel);
        Dss1Emulator healthy(kChannel);
        faulty.setFaults(c.faults);
        EXPECT_EQ(faulty.faults(), c.faults);
        c.check(faulty, healthy);
        // Cleared, it answers as if nothing had happened.
        faulty.setFaults({});
        EXPECT_EQ(faulty.receive(list), healthy.receive(list));
    }
}

TEST(EmulatorStream, SetFaultsRestartsTheCounters)
{
    const Bytes pcm = pcmRequest(kChannel, 0, 10);
    Dss1Emulator emulator(kChannel);
    emulator.setFaults({.wrongChecksumInPcmReply = 1});
    EXPECT_FALSE(replyChecksumHolds(emulator.receive(pcm)));
    EXPECT_TRUE(replyChecksumHolds(emulator.receive(pcm)));
    // The same setting again must count from one. If the count ran on, the next reply would be the
    // third and its checksum would hold.
    emulator.setFaults({.wrongChecksumInPcmReply = 1});
    EXPECT_FALSE(replyChecksumHolds(emulator.receive(pcm)));
}

} // namespace
