// SPDX-License-Identifier: GPL-3.0-or-later
// Send with read-back, programs alone, the note of a Send that stopped halfway, and identify,
// against the built-in emulator through the real device and protocol.
#include "EmulatorFixture.h"
#include "InstrumentIdentity.h"
#include "ProgramsOnlySend.h"
#include "SendChoices.h"
#include "SendVerification.h"

#include <functional>

namespace {

// The function codes of the messages the instrument received, in order.
std::vector<int> functionsReceived(const Dss1Emulator& emulator)
{
    std::vector<int> functions;
    // Identity requests (F0 42 40 F7 is one) have 0x40 as their third byte and no function code,
    // so they are left out; the size test runs first because the code is read from the fifth byte.
    for (const auto& message : emulator.receivedLog())
        if (message.size() > 4 && message[0] == 0xF0 && message[2] != 0x40)
            functions.push_back(message[4]);
    return functions;
}

// A call that throws nothing gives "(no error)", so a comparison with an expected message fails
// with readable text instead of letting a missing exception pass.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

class SendChoicesTest : public EmulatorFixture {
protected:
    std::vector<ProgressCall> calls;
    // The callback keeps a pointer to the fixture and appends to calls without ever clearing it,
    // so one test should record one transfer. It answers true each time, which lets the transfer
    // go on; false would stop it.
    ProgressCallback recording()
    {
        return [this](std::string message, std::uint32_t current, std::uint32_t total, bool done) {
            calls.push_back({std::move(message), current, total, done});
            return true;
        };
    }
};

TEST_F(SendChoicesTest, VerifiedSendReadsTheSystemBackOnOneProgress)
{
    SystemImage image = makeImage({3000, 500});
    const SendOutcome outcome = sendAsChosen(image, protocol, {.verify = true}, recording());
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.note, "");
    // The emulator's memory is compared directly, so this check does not lean on the read-back
    // that the Send itself makes.
    expectSameImage(emulator->system(), image);

    // One bar from 0 to the end over the write and the read-back, which says what it does.
    ASSERT_FALSE(calls.empty());
    const std::uint32_t total = calls.back().total;
    // One pass counts 80 for each of the 32 programs, 14 for each of the two list entries, 40
    // more, and two bytes for each of the 3000 + 500 sample words: 2560 + 28 + 40 + 7000 = 9628.
    // Write and read-back together make 19256.
    EXPECT_EQ(total, 2 * (80 * 32 + 14 * 2 + 40 + 2 * 3500u));
    EXPECT_EQ(calls.back(), (ProgressCall{"Done", total, total, true}));
    bool reading = false;
    // The last call is the "Done" one checked above, so the loop stops before it; that also keeps
    // calls[i + 1] in range.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_FALSE(calls[i].done);
        EXPECT_EQ(calls[i].total, total);
        if (calls[i].message.starts_with("Verify: ")) {
            reading = true;
            EXPECT_GE(calls[i].current, total / 2) << calls[i]; // in the second half, the read-back's
        } else {
            EXPECT_FALSE(reading) << calls[i]; // the write is all done first
            EXPECT_LE(calls[i].current, calls[i + 1].current) << calls[i] << " then " << calls[i + 1];
        }
    }
    // Without this, a Send that skipped the read-back could get through the loop, whose checks on
    // reading depend on a "Verify: " message turning up.
    EXPECT_TRUE(reading);
}

TEST_F(SendChoicesTest, VerifyNamesWhatTheInstrumentStoredWrongly)
{
    // The second sample-data dump (words 2000 on of the first multisound) is stored with a byte changed.
    EmulatorFaults faults;
    faults.wrongByteStoredFromPcmDump = 2;
    emulator->setFaults(faults);
    SystemImage image = makeImage({3000, 500});
    EXPECT_EQ(errorOf([&] { sendAsChosen(image, protocol, {.verify = true}, {}); }),
              "Verify failed: the sample data of multisound 1 (MSOUND0 ) differs from word address 2000 on.");

    // The same Send unverified goes by unnoticed: that is what the read-back is for.
    emulator->setFaults(faults);
    EXPECT_TRUE(sendAsChosen(image, protocol, {}, {}).completed);
}

TEST_F(SendChoicesTest, EachDifferenceIsNamed)
{
    const SystemImage sent = makeImage({100, 50});
    // The messages number programs, list entries and multisounds from 1 but bytes and words from
    // 0. Word addresses run through the whole wave memory: word 7 of the second multisound follows
    // the 100 words of the first, giving 107, and the byte index 2 * 7 + 1 is still inside that
    // word.
    const struct {
        const char* name;
        std::function<void(SystemImage&)> change;
        const char* difference;
    } cases[] = {
        {"a program's name", [](SystemImage& i) { i.programs[4].name = "OTHER   "; },
         "program 5 (PROG04  ) is named OTHER    in the DSS-1."},
        {"a program's byte", [](SystemImage& i) { i.programs[31].params[17] ^= 1; },
         "program 32 (PROG31  ) differs from parameter byte 17 on."},
        {"a list entry's length", [](SystemImage& i) { i.multisoundList[1].length = 51; },
         "multisound list entry 2 is MSOUND1  of 51 words, not MSOUND1  of 50 words as sent."},
        {"a list entry missing", [](SystemImage& i) { i.multisoundList.pop_back(); },
         "multisound list entry 2 (MSOUND1 ) is missing from the DSS-1's list."},
        {"a block's byte", [](SystemImage& i) { i.multisounds[1]->params[20] ^= 1; },
         "the block of multisound 2 (MSOUND1 ) differs from byte 20 on."},
        {"a sample word of the second multisound",
         [](SystemImage& i) { i.multisounds[1]->mutablePcmData()[2 * 7 + 1] ^= 1; },
         "the sample data of multisound 2 (MSOUND1 ) differs from word address 107 on."},
    };
    EXPECT_EQ(sentSystemDifference(sent, SystemImage(sent)), std::nullopt);
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so differences don't pile up. The cases that reach
        // through a multisound pointer need the copy to have multisounds of its own: a shared one
        // would change on both sides and compare alike.
        SystemImage readBack(sent);
        c.change(readBack);
        EXPECT_EQ(sentSystemDifference(sent, readBack).value_or("(alike)"), c.difference) << c.name;
    }
}

TEST_F(SendChoicesTest, ProgramsOnlyWritesTheProgramsAloneAndCanBeVerified)
{
    const SystemImage held = makeImage({3000, 500});
    // The instrument must already hold the same multisound list, or a programs-only Send is
    // refused.
    emulator->load(held);
    SystemImage changed(held);
    changed.programs[0].name = "NEWNAME ";
    changed.programs[9].params[61] = 0; // plays the first multisound now
    const Memory before = memoryOf(*emulator);
    // The log is emptied just before the Send, since the whole sequence of messages is compared
    // below.
    emulator->clearReceivedLog();

    const SendOutcome outcome = sendAsChosen(changed, protocol, {.verify = true, .programsOnly = true}, recording());
    ASSERT_TRUE(outcome.completed);
    expectSameImage(emulator->system(), changed);
    // The wave memory and the multisounds were not touched: no multisound block or sample dump went out.
    const Memory after = memoryOf(*emulator);
    EXPECT_EQ(after.list, before.list);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_TRUE(after.wave == before.wave);
    // The list is read first, then come two messages for each program, a single 0x17, and 32
    // requests that read the programs back: 2 + 64 + 1 + 32 = 99 function codes.
    std::vector<int> expected = {0x13, 0x16};
    for (int k = 0; k < 32; ++k)
        expected.insert(expected.end(), {0x40, 0x11});
    expected.push_back(0x17);
    for (int k = 0; k < 32; ++k)
        expected.push_back(0x10);
    EXPECT_EQ(functionsReceived(*emulator), expected);
    // The total is 28 + 2560 + 2816 = 5404, with no share for sample data.
    EXPECT_EQ(calls.back(), (ProgressCall{"Done", 14 * 2 + 2560 + 2816, 14 * 2 + 2560 + 2816, true}));
}

TEST_F(SendChoicesTest, ProgramsOnlyRefusesAnotherListAndWritesNothing)
{
    const struct {
        const char* name;
        std::function<void(SystemImage&)> change;
    } cases[] = {
        {"another length", [](SystemImage& i) { i.multisoundList[1].length = 499; }},
        {"another name", [](SystemImage& i) { i.multisoundList[0].name = "MSOUNDX "; }},
        {"one entry more", [](SystemImage& i) { i.multisoundList.push_back({"EXTRA   ", 1}); }},
        {"no list", [](SystemImage& i) { i.multisoundList.clear(); }},
    };
    // One load serves all cases, because a refused Send must leave the memory as it was.
    emulator->load(makeImage({3000, 500}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemImage image = makeImage({3000, 500});
        c.change(image);
        // The changed name makes a wrongly written program visible; otherwise the same bytes would
        // be stored again and the memory would still compare equal.
        image.programs[0].name = "NOTSENT ";
        const Memory before = memoryOf(*emulator);
        emulator->clearReceivedLog();
        EXPECT_EQ(errorOf([&] { sendAsChosen(image, protocol, {.programsOnly = true}, {}); }), kProgramsOnlyRefusedMessage);
        EXPECT_TRUE(memoryOf(*emulator) == before);
        EXPECT_EQ(functionsReceived(*emulator), (std::vector<int>{0x13, 0x16})); // the list was read, nothing written
    }
}

TEST_F(SendChoicesTest, ASendThatStopsAfterItsFirstWriteSaysHowToRestore)
{
    // There is no full stop at the end, so the sentence can either close or run on into the
    // backup's part.
    const std::string partly = "The DSS-1 now holds only part of the System. Send the System again to complete it";
    const std::string withBackup = partly + ", or send the System \"Backup 2027-01-03 08:10\" to restore what it held before.";
    const struct {
        const char* name;
        EmulatorFaults faults;
        bool programsOnly;
        const char* backup; // the backup's name, or none
        // The note follows the error on a new line once something may have been stored. A refused
        // first block gets none, while a refused program write does.
        std::string error;
    } cases[] = {
        {"the first block refused: nothing stored", {.dataLoadErrorOnDump = FaultStrike::from(1)}, false, nullptr, "Program read failed."},
        {"a sample dump refused", {.dataLoadErrorOnDump = FaultStrike::from(3)}, false, nullptr, "PCM data send failed.\n" + partly + "."},
        {"the same with a backup", {.dataLoadErrorOnDump = FaultStrike::from(3)}, false, "Backup 2027-01-03 08:10",
         "PCM data send failed.\n" + withBackup},
        {"a program write refused", {.writeError = true}, true, nullptr, "Program read failed.\n" + partly + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The memory is loaded anew because the case before may have left it partly overwritten.
        emulator->load(makeImage({3000, 500}));
        emulator->setFaults(c.faults);
        SystemImage image = makeImage({3000, 500});
        image.programs[0].name = "CHANGED ";
        SendChoices choices;
        choices.programsOnly = c.programsOnly;
        if (c.backup != nullptr)
            choices.backupName = c.backup;
        EXPECT_EQ(errorOf([&] { sendAsChosen(image, protocol, choices, {}); }), c.error);
    }

    // Stopped by the user: nothing thrown, the same note.
    emulator->setFaults({});
    SystemImage image = makeImage({3000, 500});
    // This counter hides the fixture's member of the same name. The callback answers true twice
    // and false on the third call, by which time writing has begun.
    int calls = 0;
    const SendOutcome stopped = sendAsChosen(image, protocol, {}, [&](std::string, std::uint32_t, std::uint32_t, bool) {
        return ++calls < 3;
    });
    EXPECT_FALSE(stopped.completed);
    EXPECT_EQ(stopped.note, partly + ".");
    // A System without multisounds stopped before its list went out: nothing was written.
    SystemImage empty = makeImage({});
    // Refusing at the very first call stops the Send before any write, so the note stays empty.
    const SendOutcome early = sendAsChosen(empty, protocol, {}, [](std::string, std::uint32_t, std::uint32_t, bool) {
        return false;
    });
    EXPECT_FALSE(early.completed);
    EXPECT_EQ(early.note, "");
}

TEST(InstrumentIdentityTest, FindsTheChannelAndReadsTheListsWithoutWriting)
{
    // The constructor counts channels from 0. The fixture's emulator is not used, as this one has
    // to sit on a channel other than the protocol's starting one.
    auto emulator = std::make_shared<Dss1Emulator>(5); // MIDI channel 6
    emulator->load(makeImage({1200, 34}));
    MidiDrivers drivers;
    drivers.add(std::make_unique<EmulatorMidiDriver>(emulator));
    MidiIoDevice device(drivers);
    device.open("DSS-1 Emulator", "DSS-1 Emulator");
    Dss1Protocol protocol{&device, 0};
    const Memory before = memoryOf(*emulator);

    const InstrumentIdentity identity = identifyInstrument(protocol, "no answer");
    EXPECT_EQ(identity.channel, 5);
    // The channel found is also left in the protocol, so later requests go to the right
    // instrument.
    EXPECT_EQ(protocol.channel, 5);
    ASSERT_EQ(identity.programNames.size(), 32u);
    EXPECT_EQ(identity.programNames[31], "PROG31  ");
    EXPECT_EQ(identity.multisoundList, (std::vector<MultisoundListEntry>{{"MSOUND0 ", 1200}, {"MSOUND1 ", 34}}));
    EXPECT_TRUE(memoryOf(*emulator) == before);
}

} // namespace
