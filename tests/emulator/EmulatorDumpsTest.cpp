// SPDX-License-Identifier: GPL-3.0-or-later
// Dumps received by the emulator: stored and acknowledged, given back byte for byte, or refused with data load
// error and nothing changed; write requests and the program output buffer.
#include "EmulatorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// Helpers build complete messages for one channel; the tests pass them to Dss1Emulator::receive
// and compare the reply and the emulator's state. A stored dump is answered with 0x23 and a
// refused one with 0x24, while a write request gets 0x21 or 0x22. Programs take two steps: a dump
// fills the output buffer, and a write request then copies that buffer into program memory. Lists,
// multisound blocks and samples are stored directly, and can be requested back as the same bytes
// that were sent.
constexpr std::uint8_t kChannel = 2;

// Holds copies of what the emulator's accessors give, so that a refused dump can be shown to have
// changed none of it.
struct Snapshot {
    std::vector<EmulatorProgram> programs;
    EmulatorProgram outputBuffer;
    std::vector<MultisoundListEntry> list;
    std::vector<Bytes> blocks;
    Bytes wave;

    explicit Snapshot(const Dss1Emulator& e)
        : programs(e.programs()), outputBuffer(e.outputBuffer()), list(e.multisoundList()),
          blocks(e.multisoundBlocks()), wave(e.waveMemory())
    {
    }
    // The defaulted comparison covers each field, so a field added later is compared too, but the
    // constructor has to fill it.
    bool operator==(const Snapshot&) const = default;
};

Bytes programDump(const Bytes& params, const std::string& name)
{
    // A program dump carries no checksum, unlike the other dumps: 80 parameters are followed
    // directly by the eight characters of the name.
    return dss1Message(kChannel, 0x40, concat(params, Bytes(name.begin(), name.end())));
}

Bytes listDump(const std::vector<std::pair<std::string, int>>& entries)
{
    // The count byte comes from the vector, so a list built here always agrees with its own count.
    // Names go in as given and must already be padded to eight characters.
    Bytes data{static_cast<std::uint8_t>(entries.size())};
    for (const auto& [name, length] : entries)
        data = concat(concat(data, Bytes(name.begin(), name.end())), split(length));
    return dss1Message(kChannel, 0x45, withChecksum(data));
}

Bytes multisoundDump(const Bytes& block)
{
    return dss1Message(kChannel, 0x44, withChecksum(block));
}

// Sample bytes with the two low-order bits of the first byte set too: they must come back as sent.
Bytes samples(std::size_t words, std::uint8_t seed)
{
    Bytes b(2 * words);
    // The mask keeps bit 7 clear, as data bytes inside a system exclusive message require. With
    // seed 1 the bytes run 1, 38, 75, 112, 21, so shifted or swapped data would show.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>((i * 37 + seed) & 0x7F);
    return b;
}

TEST(EmulatorDumps, ProgramDumpFillsTheOutputBufferAndWriteRequestStoresIt)
{
    Dss1Emulator emulator(kChannel);
    Bytes params(80);
    for (std::size_t i = 0; i < params.size(); ++i)
        params[i] = static_cast<std::uint8_t>(0x7F - i);
    const auto before = emulator.programs();

    EXPECT_EQ(emulator.receive(programDump(params, "NEW PROG")), ack(kChannel, 0x23));
    EXPECT_EQ(emulator.outputBuffer(), (EmulatorProgram{"NEW PROG", params}));
    EXPECT_EQ(emulator.programs(), before) << "a program dump alone must not reach program memory";

    // Programs are numbered 0 to 31, so 32 is the first number that must be refused.
    for (std::uint8_t pp : {std::uint8_t{32}, std::uint8_t{127}})
        EXPECT_EQ(emulator.receive(dss1Message(kChannel, 0x11, {pp})), ack(kChannel, 0x22)) << int{pp};
    EXPECT_EQ(emulator.programs(), before);

    EXPECT_EQ(emulator.receive(dss1Message(kChannel, 0x11, {31})), ack(kChannel, 0x21));
    EXPECT_EQ(emulator.programs()[31], (EmulatorProgram{"NEW PROG", params}));
    EXPECT_EQ(emulator.programs()[30], before[30]);
    const Bytes reply = emulator.receive(dss1Message(kChannel, 0x10, {31}));
    // Five bytes come before the parameters and the closing 0xF7 after them; both are cut off to
    // leave the 80 parameters.
    EXPECT_EQ(Bytes(reply.begin() + 5, reply.end() - 1), params);
    const Bytes names = emulator.receive(dss1Message(kChannel, 0x17));
    // Names take eight bytes each, so the last one starts at 5 + 248.
    EXPECT_EQ(std::string(names.begin() + 5 + 8 * 31, names.begin() + 5 + 8 * 32), "NEW PROG");
}

TEST(EmulatorDumps, WhatIsDumpedComesBackByteForByte)
{
    Dss1Emulator emulator(kChannel);
    const Bytes list = listDump({{"FIRST   ", 300}, {"SECOND\x7F ", 0x3FFFF}});
    EXPECT_EQ(emulator.receive(list), ack(kChannel, 0x23));
    EXPECT_EQ(emulator.receive(dss1Message(kChannel, 0x16)), list);

    Bytes block = multisoundBlock(1, "SECOND\x7F ", {100, 200});
    // Byte 16 is the last of the 17-byte header. It is changed before the dump is built, so the
    // checksum covers it.
    block[16] = 0x55; // a byte the librarian does not interpret is kept too
    const Bytes msDump = multisoundDump(block);
    EXPECT_EQ(emulator.receive(msDump), ack(kChannel, 0x23));
    EXPECT_EQ(emulator.receive(dss1Message(kChannel, 0x15, {1})), msDump);

    // The ranges are a block at the start, the last three words of wave memory, and a single word
    // right behind the first block. The end passed to pcmRequest is not part of the range, so
    // 0x40000 is a valid end.
    for (auto [start, words] : {std::pair{0, 2000}, std::pair{0x40000 - 3, 3}, std::pair{2000, 1}}) {
        const Bytes dump = pcmDump(kChannel, start, samples(static_cast<std::size_t>(words), static_cast<std::uint8_t>(start)));
        EXPECT_EQ(emulator.receive(dump), ack(kChannel, 0x23)) << start;
        EXPECT_EQ(emulator.receive(pcmRequest(kChannel, start, start + words)), dump) << start;
    }
}

TEST(EmulatorDumps, MultisoundsMayArriveBeforeTheirListWhichThenDropsTheRest)
{
    Dss1Emulator emulator(kChannel); // the demo's list has 5 entries
    // Number 7 lies beyond the five entries of the demo's list, yet the block is stored and can be
    // requested back.
    const Bytes block = multisoundBlock(7, "EIGHTH  ", {10});
    EXPECT_EQ(emulator.receive(multisoundDump(block)), ack(kChannel, 0x23));
    EXPECT_EQ(emulator.receive(dss1Message(kChannel, 0x15, {7})), multisoundDump(block));

    // A list of two entries keeps blocks 0 and 1 only, so the demo's block 2 and the new block 7
    // can no longer be requested.
    EXPECT_EQ(emulator.receive(listDump({{"SAWPAD  ", 12000}, {"PLUCK   ", 10000}})), ack(kChannel, 0x23));
    // Block 1 is still the demo's, with four sounds: 6 bytes of message frame, a 17-byte header,
    // 36 bytes for each sound and a checksum make 168.
    EXPECT_EQ(emulator.receive(dss1Message(kChannel, 0x15, {1})).size(), 24u + 36 * 4);
    for (std::uint8_t gone : {std::uint8_t{2}, std::uint8_t{7}})
        EXPECT_EQ(emulator.receive(dss1Message(kChannel, 0x15, {gone})), ack(kChannel, 0x24)) << int{gone};
}

TEST(EmulatorDumps, BadDumpsAreRefusedWithDataLoadErrorAndChangeNothing)
{
    // The checksum is the byte before the closing 0xF7. Flipping its lowest bit always makes it
    // wrong and keeps it below 0x80.
    auto breakChecksum = [](Bytes m) { m[m.size() - 2] ^= 0x01; return m; };
    auto seventeenEntries = [] {
        std::vector<std::pair<std::string, int>> entries(17, {"MANY    ", 10});
        return listDump(entries);
    };
    Bytes seventeenSounds = multisoundBlock(0, "TOO MANY", std::vector<int>(17, 10));
    Bytes longBlock = multisoundBlock(0, "LONGBLK ", {10});
    longBlock.push_back(0);
    // The range of two words calls for four sample bytes and gets five. The checksum is computed
    // over all of them, so the length alone is the reason to refuse.
    const Bytes pcmOneByteMore = withChecksum(concat(concat(concat(split(0), split(2)), samples(2, 0)), Bytes{0x11}));

    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"list with a wrong checksum", breakChecksum(listDump({{"ONE     ", 10}}))},
        {"list counting 2 entries holding 1", dss1Message(kChannel, 0x45, withChecksum(concat(Bytes{2, 'O', 'N', 'E', ' ', ' ', ' ', ' ', ' '}, split(10))))},
        {"list of 17 entries", seventeenEntries()},
        {"multisound with a wrong checksum", breakChecksum(multisoundDump(multisoundBlock(0, "BADSUM  ", {10})))},
        {"multisound block a byte longer than its sounds", multisoundDump(longBlock)},
        {"multisound of 17 sounds", multisoundDump(seventeenSounds)},
        {"multisound number 16", multisoundDump(multisoundBlock(16, "SIXTEEN ", {10}))},
        {"multisound block shorter than a header", multisoundDump(Bytes(10, 0))},
        {"PCM with a wrong checksum", breakChecksum(pcmDump(kChannel, 0, samples(100, 1)))},
        {"PCM one byte longer than its range", dss1Message(kChannel, 0x43, pcmOneByteMore)},
        {"PCM one word shorter than its range", dss1Message(kChannel, 0x43, withChecksum(concat(concat(split(0), split(3)), samples(2, 0))))},
        {"PCM ending beyond wave memory", pcmDump(kChannel, 0x40000 - 1, samples(2, 0))},
        {"PCM ending before its start", dss1Message(kChannel, 0x43, withChecksum(concat(split(10), split(9))))},
        {"program dump of 79 parameters", programDump(Bytes(79, 1), "SHORTPRG")},
        {"program dump with a checksum", programDump(concat(Bytes(80, 1), Bytes{0}), "EXTRABYT")},
    };
    // One emulator takes all the cases in turn and is compared with the state from before the
    // first, so a change made by one case would show up in the later ones as well.
    Dss1Emulator emulator(kChannel);
    const Snapshot before(emulator);
    for (const auto& [name, message] : cases) {
        EXPECT_EQ(emulator.receive(message), ack(kChannel, 0x24)) << name;
        EXPECT_TRUE(Snapshot(emulator) == before) << name;
    }
}

TEST(EmulatorDumps, ProgramAndParameterChangesReachTheOutputBuffer)
{
    Dss1Emulator emulator(kChannel);
    const auto programs = emulator.programs();
    // The low half of 0xC2 is the channel, here 2. A program change copies the stored program into
    // the output buffer and sends no answer.
    EXPECT_TRUE(emulator.receive(Bytes{0xC2, 3}).empty());
    EXPECT_EQ(emulator.outputBuffer(), programs[3]);
    EXPECT_TRUE(emulator.receive(Bytes{4}).empty()); // running status
    EXPECT_EQ(emulator.outputBuffer(), programs[4]);
    EXPECT_TRUE(emulator.receive(Bytes{0xC3, 5}).empty()); // another channel
    EXPECT_EQ(emulator.outputBuffer(), programs[4]);

    // The two data bytes are the parameter's number and its new value. Only the output buffer
    // takes the change, and program memory stays as it was.
    EXPECT_TRUE(emulator.receive(dss1Message(kChannel, 0x41, {10, 0x55})).empty());
    EXPECT_EQ(emulator.outputBuffer().params[10], 0x55);
    EXPECT_EQ(emulator.programs(), programs);
}

} // namespace

// What a memory file listens to: every message that changes what a receive would give, and none
// that does not (the output buffer is not part of it; a refused dump changes nothing).
TEST(EmulatorDumps, ChangeListenerHearsEveryChangeOfWhatAReceiveGives)
{
    Bytes badSum = pcmDump(kChannel, 100, samples(4, 3));
    badSum[badSum.size() - 2] ^= 0x01;
    // The number in each case is how often the listener must be called: once for a message that
    // changes stored data, not at all for the others.
    const std::vector<std::tuple<const char*, Bytes, int>> cases = {
        {"program dump, into the output buffer", programDump(Bytes(80, 1), "OUTBUFER"), 0},
        {"write request", dss1Message(kChannel, 0x11, {3}), 1},
        {"write request beyond program 32", dss1Message(kChannel, 0x11, {40}), 0},
        {"multisound list", listDump({{"SAWPAD  ", 12000}}), 1},
        {"multisound block", multisoundDump(multisoundBlock(0, "NEWBLOCK", {10})), 1},
        {"sample data", pcmDump(kChannel, 100, samples(4, 3)), 1},
        {"sample data with a wrong checksum", badSum, 0},
        {"sample data for another channel", pcmDump(kChannel + 1, 100, samples(4, 3)), 0},
        {"a request", dss1Message(kChannel, 0x16), 0},
        {"program change", Bytes{0xC2, 3}, 0},
        {"parameter change", dss1Message(kChannel, 0x41, {10, 0x55}), 0},
    };
    for (const auto& [name, message, expected] : cases) {
        // A new emulator for each case keeps the outcome of one message from depending on those
        // before it.
        Dss1Emulator emulator(kChannel);
        int changes = 0;
        emulator.setChangeListener([&] { ++changes; });
        emulator.receive(message);
        EXPECT_EQ(changes, expected) << name;
    }
}
