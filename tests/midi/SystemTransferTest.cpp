// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-System transfers between a SystemImage and the emulator: content, progress, cancel.
#include "EmulatorFixture.h"

#include "ScriptedDriver.h"
#include "SplitValue.h"

#include <functional>

namespace {

using Transfer = EmulatorFixture;

// Gives a callback that writes each progress call into the caller's vector, which must outlive it.
// The call with index stopAt, counted from 0, is answered with false, which stops the transfer;
// the default is an index that is not reached, so the transfer runs to its end.
ProgressCallback recorder(std::vector<ProgressCall>& calls, std::size_t stopAt = SIZE_MAX)
{
    return [&calls, stopAt](std::string message, std::uint32_t current, std::uint32_t total, bool done) {
        calls.push_back({std::move(message), current, total, done});
        // The size is read after the push, so size() - 1 is the index of the call just stored:
        // with stopAt 0 the very first call already gets false.
        return calls.size() - 1 != stopAt;
    };
}

// The 32 program calls a transfer is expected to make, each one step further on than the last.
// Names are padded to eight characters as the instrument stores them, so program 5 reads "PROG05
// ".
std::vector<ProgressCall> programCalls(std::uint32_t first, std::uint32_t step, std::uint32_t total)
{
    std::vector<ProgressCall> calls;
    for (std::uint32_t k = 0; k < 32; ++k)
        calls.push_back({"Program: PROG" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "  ", first + step * k,
                         total, false});
    return calls;
}

TEST_F(Transfer, ReceiveGivesTheEmulatorsContent)
{
    SystemImage image;
    EXPECT_TRUE(image.receive(protocol, {})); // an empty callback: no calls, and it completes
    expectSameImage(image, emulator->system());
    // Guards the comparison above against passing on two images that hold next to nothing.
    EXPECT_GE(image.multisounds.size(), 2u);
}

TEST_F(Transfer, SendThenReceiveRoundTrips)
{
    SystemImage sent = emulator->system();
    // A multisound and its list entry are removed together, since a send refuses an image whose
    // list and multisounds do not match in number.
    sent.multisounds.erase(sent.multisounds.begin());
    sent.multisoundList.erase(sent.multisoundList.begin());
    // XOR flips both bits whatever they were, so a transfer that lost them could not pass by
    // chance.
    sent.multisounds[0]->mutablePcmData()[0] ^= 0x03; // the two low-order bits travel too
    sent.programs[31].name = "CHANGED!";
    sent.programs[31].params[79] = 0x55;

    EXPECT_TRUE(sent.send(protocol, {}));
    // Removing the first multisound moved the others down by one. The send writes the new numbers
    // into the image it is called on, which is why the comparison below can use the same object.
    for (std::size_t i = 0; i < sent.multisounds.size(); ++i)
        EXPECT_EQ(sent.multisounds[i]->params[0], i); // numbered by position
    EXPECT_EQ(emulator->outputBuffer(), emulator->programs()[0]); // program change to program 1

    SystemImage received;
    EXPECT_TRUE(received.receive(protocol, {}));
    expectSameImage(received, sent);
}

TEST_F(Transfer, ReceiveProgressSequence)
{
    emulator->load(makeImage({2001, 10}));
    std::vector<ProgressCall> calls;
    SystemImage image;
    ASSERT_TRUE(image.receive(protocol, recorder(calls)));

    // A = 80 * 32 + 14 * 2 + 40 = 2628; T = A + 2 * 2011 = 6650.
    std::vector<ProgressCall> expected = {{"Multisound list", 0, 2824 + 524288, false},
                                          {"Program name list", 28, 6650, false}};
    // The first program stands at 364: 28 for two list entries of 14, 256 for the 32 names of
    // eight characters, and one program step of 80.
    for (const auto& call : programCalls(28 + 256 + 80, 80, 6650))
        expected.push_back(call);
    // Each multisound has one call before its first chunk and one after each chunk. 2001 words are
    // 4002 bytes, cut at 2000 words, which gives 2628, 6628 and 6630; the ten words of MSOUND1
    // then run from 6630 to 6650.
    const std::vector<ProgressCall> samples = {
        {"Multisound: MSOUND0 ", 2628, 6650, false},        {"Multisound: MSOUND0 ", 2628 + 4000, 6650, false},
        {"Multisound: MSOUND0 ", 2628 + 4002, 6650, false}, {"Multisound: MSOUND1 ", 6630, 6650, false},
        {"Multisound: MSOUND1 ", 6650, 6650, false},        {"Done", 6650, 6650, true}};
    expected.insert(expected.end(), samples.begin(), samples.end());
    EXPECT_EQ(calls, expected);
}

TEST_F(Transfer, SendProgressSequence)
{
    SystemImage image = makeImage({2001, 10});
    std::vector<ProgressCall> calls;
    ASSERT_TRUE(image.send(protocol, recorder(calls)));

    // A send goes the other way round from a receive: sample data first, then the list, then the
    // programs. The count therefore starts at 0 and reaches the list at 2 * 2011 = 4022.
    std::vector<ProgressCall> expected = {
        {"Multisound: MSOUND0 ", 0, 6650, false},    {"Multisound: MSOUND0 ", 4000, 6650, false},
        {"Multisound: MSOUND0 ", 4002, 6650, false}, {"Multisound: MSOUND1 ", 4002, 6650, false},
        {"Multisound: MSOUND1 ", 4022, 6650, false}, {"Multisound list", 4022, 6650, false}};
    // The programs start after the list's 28 bytes, at 4050, and the last one stands at 4050 + 31
    // * 80 = 6530. Its own 80 and the constant 40 make up the total of 6650.
    for (const auto& call : programCalls(4022 + 28, 80, 6650))
        expected.push_back(call);
    expected.push_back({"Done", 6650, 6650, true});
    EXPECT_EQ(calls, expected);

    // The 2001-word multisound went in two chunks at consecutive addresses.
    const ByteVector wave = emulator->waveMemory(0, 2011);
    // 2011 words are 4022 bytes: the first 4002 are MSOUND0 and the remaining 20 are MSOUND1, with
    // no gap between them. EXPECT_TRUE on the comparison keeps a failure from printing thousands
    // of bytes.
    EXPECT_TRUE(ByteVector(wave.begin(), wave.begin() + 4002) == image.multisounds[0]->pcmData());
    EXPECT_TRUE(ByteVector(wave.begin() + 4002, wave.end()) == image.multisounds[1]->pcmData());
}

// The function code and, for sample data, the word range of every SysEx message the
// instrument received, in order.
std::vector<std::string> messagesSeen(const Dss1Emulator& emulator)
{
    std::vector<std::string> seen;
    for (const auto& m : emulator.receivedLog()) {
        // The function code is the fifth byte and is written in decimal, so 0x13 reads "19" and
        // 0x43 reads "67". A message too short to have one reads "0".
        std::string text = std::to_string(m.size() > 4 ? m[4] : 0);
        // The two split values lie at bytes 5 to 10 and 11 to 16, so the message must be longer
        // than 16 bytes before both are read. The second value is the end of the range and is not
        // part of it: 2001 words go as 0-2000 and 2000-2001.
        if (m.size() > 16 && (m[4] == 0x14 || m[4] == 0x43))
            text += "@" + std::to_string(readSplitValue(m.data() + 5)) + "-" + std::to_string(readSplitValue(m.data() + 11));
        else if (m.size() == 7)
            text += "#" + std::to_string(m[5]);
        seen.push_back(text);
    }
    return seen;
}

// The log text expected for all 32 programs. With one code, each entry carries the program number:
// "16#0", "16#1". With a second code the pairs alternate, "64", "17#0", "64", "17#1", the first
// without a number because a program dump is not a seven-byte message.
std::vector<std::string> programRequests(const char* function, const char* then = nullptr)
{
    std::vector<std::string> seen;
    for (int k = 0; k < 32; ++k) {
        seen.push_back(std::string(function) + (then ? "" : "#" + std::to_string(k)));
        if (then)
            seen.push_back(std::string(then) + "#" + std::to_string(k));
    }
    return seen;
}

TEST_F(Transfer, WholeSequencesOfAnEmptyAndA2001WordMultisound)
{
    // Worked out by hand from the two tables: N = 2, S = 2001, A = 80 * 32 + 14 * 2 + 40 = 2628,
    // E = 2 * S = 4002, T = A + 2 * S = 6630; the list estimate starts at 2560 + 264 + 524288.
    const SystemImage source = makeImage({0, 2001});
    std::vector<ProgressCall> calls;
    // A send takes an image it may change, so the source stays untouched for the comparison at the
    // end.
    SystemImage sent = source;
    emulator->clearReceivedLog();
    ASSERT_TRUE(sent.send(protocol, recorder(calls)));
    std::vector<ProgressCall> expected = {{"Multisound: MSOUND0 ", 0, 6630, false},
                                          {"Multisound: MSOUND1 ", 0, 6630, false},
                                          {"Multisound: MSOUND1 ", 4000, 6630, false},
                                          {"Multisound: MSOUND1 ", 4002, 6630, false},
                                          {"Multisound list", 4002, 6630, false}};
    for (const auto& call : programCalls(4002 + 28, 80, 6630))
        expected.push_back(call);
    expected.push_back({"Done", 6630, 6630, true});
    EXPECT_EQ(calls, expected);
    // The empty multisound moves no sample data; the other starts at word 0.
    std::vector<std::string> seenExpected = {"19", "68", "68", "67@0-2000", "67@2000-2001", "69"};
    // In the list above, "68" appears twice, once for each multisound, while only the second is
    // followed by "67" sample messages. The multisound list, "69", goes out after all of them, and
    // each program dump is followed by its own "17".
    for (const auto& m : programRequests("64", "17"))
        seenExpected.push_back(m);
    EXPECT_EQ(messagesSeen(*emulator), seenExpected);

    calls.clear();
    emulator->clearReceivedLog();
    SystemImage received;
    ASSERT_TRUE(received.receive(protocol, recorder(calls)));
    // Before the list has come the total is only an estimate, 2824 + 524288; from the second call
    // on it is the true 6630.
    expected = {{"Multisound list", 0, 2824 + 524288, false}, {"Program name list", 28, 6630, false}};
    for (const auto& call : programCalls(28 + 256 + 80, 80, 6630))
        expected.push_back(call);
    // The empty MSOUND0 adds nothing to the count, so its single call and the first call of
    // MSOUND1 both stand at 2628.
    for (const ProgressCall& call : std::vector<ProgressCall>{{"Multisound: MSOUND0 ", 2628, 6630, false},
                                                              {"Multisound: MSOUND1 ", 2628, 6630, false},
                                                              {"Multisound: MSOUND1 ", 2628 + 4000, 6630, false},
                                                              {"Multisound: MSOUND1 ", 6630, 6630, false},
                                                              {"Done", 6630, 6630, true}})
        expected.push_back(call);
    EXPECT_EQ(calls, expected);
    seenExpected = {"19", "22", "23"};
    for (const auto& m : programRequests("16"))
        seenExpected.push_back(m);
    // "21#0" is followed directly by "21#1": the empty multisound is asked for its parameters but
    // for no samples.
    for (const char* m : {"21#0", "21#1", "20@0-2000", "20@2000-2001"})
        seenExpected.push_back(m);
    EXPECT_EQ(messagesSeen(*emulator), seenExpected);
    expectSameImage(received, source);
}

TEST(TransferOnAChannel, TenthChannelRoundTripsAndEndsOnProgramOne)
{
    // The instrument on MIDI channel 10 answers only requests on 0x39; the identity request and
    // the transfer start travel on their fixed bytes all the same.
    auto emulator = std::make_shared<Dss1Emulator>(9);
    MidiDrivers drivers;
    drivers.add(std::make_unique<EmulatorMidiDriver>(emulator));
    MidiIoDevice device(drivers);
    device.open("DSS-1 Emulator", "DSS-1 Emulator");
    // The setting counts channels from 1 and the emulator above from 0, so "10" has to become 9
    // for the two to meet: 0x30 + 9 is the 0x39 that the instrument answers to.
    Dss1Protocol protocol{&device, channelIndexFromSetting("10")};
    ASSERT_TRUE(protocol.identify());
    SystemImage sent = makeImage({2001, 0});
    ASSERT_TRUE(sent.send(protocol, {}));
    EXPECT_EQ(emulator->outputBuffer(), emulator->programs()[0]); // the program change on C9
    SystemImage received;
    ASSERT_TRUE(received.receive(protocol, {}));
    expectSameImage(received, sent);
}

TEST_F(Transfer, EmptyMultisoundIsOneCallAndNoSampleData)
{
    // A = 2628, T = 2628 + 2 * 10 = 2648; the empty MSOUND0 is reported once, at A + acc (receive)
    // and at acc (send), and MSOUND1 starts at word 0 after it.
    SystemImage image = makeImage({0, 10});
    std::vector<ProgressCall> calls;
    ASSERT_TRUE(image.send(protocol, recorder(calls)));
    // Only the first four calls are compared, up to the list; what follows does not depend on the
    // empty multisound. The ten words of MSOUND1 move the count from 0 to 20.
    EXPECT_EQ(std::vector<ProgressCall>(calls.begin(), calls.begin() + 4),
              (std::vector<ProgressCall>{{"Multisound: MSOUND0 ", 0, 2648, false},
                                         {"Multisound: MSOUND1 ", 0, 2648, false},
                                         {"Multisound: MSOUND1 ", 20, 2648, false},
                                         {"Multisound list", 20, 2648, false}}));

    calls.clear();
    SystemImage received;
    ASSERT_TRUE(received.receive(protocol, recorder(calls)));
    EXPECT_EQ(std::vector<ProgressCall>(calls.end() - 4, calls.end()),
              (std::vector<ProgressCall>{{"Multisound: MSOUND0 ", 2628, 2648, false},
                                         {"Multisound: MSOUND1 ", 2628, 2648, false},
                                         {"Multisound: MSOUND1 ", 2648, 2648, false},
                                         {"Done", 2648, 2648, true}}));
    expectSameImage(received, image);
}

TEST_F(Transfer, EmptySystemMovesListAndProgramsOnly)
{
    SystemImage empty = makeImage({});
    std::vector<ProgressCall> calls;
    ASSERT_TRUE(empty.send(protocol, recorder(calls)));
    // With no list entries and no samples, the total is 80 * 32 + 40 = 2600.
    EXPECT_EQ(calls.front(), (ProgressCall{"Multisound list", 0, 2600, false}));
    EXPECT_EQ(calls.back(), (ProgressCall{"Done", 2600, 2600, true}));
    // The emulator's own multisounds must be gone: an empty list is sent as a list, not left out.
    EXPECT_TRUE(emulator->multisoundList().empty());

    calls.clear();
    SystemImage received;
    ASSERT_TRUE(received.receive(protocol, recorder(calls)));
    // Two list calls, 32 programs and "Done"; no call names a multisound.
    EXPECT_EQ(calls.size(), 2u + 32u + 1u);
    EXPECT_EQ(calls.back(), (ProgressCall{"Done", 2600, 2600, true}));
    expectSameImage(received, empty);
}

// Stopping at the n-th call of a receive of {2001, 10}: list 0, names 1, programs 2-33, then
// MSOUND0 34-36, MSOUND1 37-38.
struct CancelCase {
    const char* name;
    std::size_t stopAt;
    // Counts only multisounds that were received to the end and whose last call was answered with
    // true.
    std::size_t multisoundsKept;
    bool programsReceived;
};

void PrintTo(const CancelCase& c, std::ostream* out)
{
    *out << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReceiveCancel : public EmulatorFixture, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ReceiveCancel, StopsAndKeepsOnlyWhatCame)
{
    const CancelCase& c = GetParam();
    emulator->load(makeImage({2001, 10}));
    std::vector<ProgressCall> calls;
    SystemImage image;
    EXPECT_FALSE(image.receive(protocol, recorder(calls, c.stopAt)));
    EXPECT_EQ(calls.size(), c.stopAt + 1); // nothing asked after the stop
    EXPECT_NE(calls.back().message, "Done");
    EXPECT_EQ(image.multisounds.size(), c.multisoundsKept);
    // A fresh image does not have this name in its first program, so the name tells whether that
    // program came in. It says nothing of the other 31: the case that stops at call 3 expects true
    // with the second program not yet received.
    EXPECT_EQ(image.programs[0].name == "PROG00  ", c.programsReceived);

    // The next transfer works in full.
    SystemImage again;
    // Uses the same protocol and device as the stopped transfer, so nothing left over from it may
    // disturb the next one.
    EXPECT_TRUE(again.receive(protocol, {}));
    EXPECT_EQ(again.multisounds.size(), 2u);
}

// Index 36 is the call after MSOUND0's second chunk. All its samples are in by then, yet a stop
// there still keeps none; one call later, at the start of MSOUND1, it is kept.
INSTANTIATE_TEST_SUITE_P(Points, ReceiveCancel,
                         ::testing::Values(CancelCase{"BeforeTheList", 0, 0, false},
                                           CancelCase{"BeforeTheNames", 1, 0, false},
                                           CancelCase{"BeforeTheSecondProgram", 3, 0, true},
                                           CancelCase{"BeforeTheFirstChunk", 34, 0, true},
                                           CancelCase{"BeforeTheSecondChunk", 35, 0, true},
                                           CancelCase{"AfterTheLastChunk", 36, 0, true},
                                           CancelCase{"SecondMultisound", 37, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transfer, SendCancelStopsAtOnce)
{
    // A send of these two multisounds makes calls 0-2 for MSOUND0, 3-4 for MSOUND1, 5 for the list
    // and 6-37 for the programs. The stops fall at the start, between the multisounds, just before
    // the list and among the programs.
    for (const std::size_t stopAt : {std::size_t{0}, std::size_t{3}, std::size_t{5}, std::size_t{20}}) {
        // Each round starts from the demo list, so the comparison below does not depend on what an
        // earlier round sent.
        emulator->resetToDemo();
        SystemImage image = makeImage({2001, 10});
        std::vector<ProgressCall> calls;
        EXPECT_FALSE(image.send(protocol, recorder(calls, stopAt))) << stopAt;
        EXPECT_EQ(calls.size(), stopAt + 1) << stopAt;
        if (stopAt <= 5) { // stopped before the list went: the instrument keeps its own list
            EXPECT_NE(emulator->multisoundList(), image.multisoundList) << stopAt;
        }
    }
}

TEST_F(Transfer, SendRefusesWhatCannotGo)
{
    SystemImage incomplete = makeImage({10, 10});
    // Leaves two list entries with only one multisound behind them.
    incomplete.multisounds.pop_back();
    try {
        incomplete.send(protocol, {});
        // ADD_FAILURE notes the failure and goes on, where FAIL would leave the test and skip the
        // oversized image below.
        ADD_FAILURE() << "an incomplete image was sent";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("incomplete"), std::string::npos);
    }
    EXPECT_EQ(link->bytesToInstrument(), 0u); // refused before anything went out

    // The sum is 0x40001 words, one more than the wave memory holds.
    SystemImage tooLarge = makeImage({0x40000 - 5, 6});
    try {
        tooLarge.send(protocol, {});
        ADD_FAILURE() << "an oversized image was sent";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The System's data is too large to fit into a standard DSS-1.");
    }
    // The counter runs on from the 0 checked above. The size is judged only after the transfer
    // start has gone, while an incomplete image is refused before it.
    EXPECT_EQ(link->bytesToInstrument(), 6u); // only the transfer start
}

// A byte of 0x80 or above (from a damaged file or a floppy's ".DMS") would end its message on the
// wire and fail the send midway: it is named before anything is sent.
TEST_F(Transfer, SendRefusesBytesMidiCannotCarryBeforeAnythingGoes)
{
    const std::vector<std::pair<std::function<void(SystemImage&)>, std::string>> cases = {
        {[](SystemImage& i) { i.programs[1].params[17] = 0x80; },
         "The program P02 (PROG01  ) holds the byte 0x80 at byte 17 of its parameter block, which MIDI cannot carry."},
        {[](SystemImage& i) { i.programs[31].name[7] = '\xE9'; },
         "The program P32 (PROG31 \\u00E9) holds the byte 0xE9 at byte 7 of its name, which MIDI cannot carry."},
        {[](SystemImage& i) { i.multisoundList[1].name[0] = '\xC1'; },
         "The multisound list entry 2 (\\u00C1SOUND1 ) holds the byte 0xC1 at byte 0 of its name, which MIDI cannot carry."},
        {[](SystemImage& i) { i.multisounds[0]->params[40] = 0x81; },
         "The multisound MSOUND0  holds the byte 0x81 at byte 40 of its parameter block, which MIDI cannot carry."},
        {[](SystemImage& i) { i.multisounds[1]->mutablePcmData()[5] = 0xFF; },
         "The multisound MSOUND1  holds the byte 0xFF at byte 5 of its sample data, which MIDI cannot carry."},
    };
    for (const auto& [damage, message] : cases) {
        // A new image for each case, so that one damage does not hide the next.
        SystemImage image = makeImage({30, 20});
        damage(image);
        EXPECT_EQ(errorOf([&] { image.send(protocol, {}); }), message);
    }
    // Checked once after all five cases: not even the six bytes of the transfer start went out.
    EXPECT_EQ(link->bytesToInstrument(), 0u);
}

TEST_F(Transfer, FullWaveMemoryGoesAhead)
{
    // Together exactly 0x40000 words, the largest size that is accepted; one word more is refused.
    SystemImage full = makeImage({0x40000 - 2000, 2000});
    EXPECT_TRUE(full.send(protocol, {}));
    SystemImage received;
    EXPECT_TRUE(received.receive(protocol, {}));
    expectSameImage(received, full);
}

} // namespace
