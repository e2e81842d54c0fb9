// SPDX-License-Identifier: GPL-3.0-or-later
// Every spoiled reply the emulator can give: once, the reply is asked for again and the transfer
// completes with exactly what the instrument holds; always, the transfer ends with the
// instrument's message and stores nothing. A Thru loop ends it at once. Afterwards the Disk file
// and the instrument's memory are compared byte for byte, and the next transfer works.
#include "EmulatorFixture.h"

#include "DiskSession.h"
#include "SyntheticSystem.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The fault cases keep a pointer into this string through c_str(), so it must stay const and live
// as long as the program. The expected text names channel 2 because that is where a wrongChannel
// strike makes the emulator answer.
const std::string kChannelMessage = "The DSS-1 answered on MIDI channel 2, not on channel 1 as set. Set the channel to "
                                    "2, or set the DSS-1 to channel 1.";

// Builds the faults for switches that are not a FaultStrike, such as writeError or noAnswer. It
// takes a plain function pointer, so a lambda passed here cannot capture anything.
EmulatorFaults faultsWith(void (*set)(EmulatorFaults&))
{
    EmulatorFaults faults;
    set(faults);
    return faults;
}

// Reads in binary mode, so that no line-end translation can hide or invent a difference between
// two Disk files. A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What a receive reads out of the emulator: two multisounds, the first in three chunks.
SystemImage sourceImage()
{
    // ALPHA is 2500 + 1700 = 4200 words, which travel as words 0-1999, 2000-3999 and 4000-4199;
    // BETA's 1200 words fit in one chunk. The strike numbers in the cases below depend on these
    // lengths, so changing a length moves the reply or dump that a case hits.
    SystemImage image = makeImage("Source", {makeLoopedMultisound("ALPHA   ", {2500, 1700}),
                                             makeLoopedMultisound("BETA    ", {1200})});
    // Gives each program a different byte, so a program stored in the wrong place shows up in the
    // comparison.
    for (std::size_t k = 0; k < image.programs.size(); ++k)
        image.programs[k].params[7] = static_cast<std::uint8_t>(k + 1);
    return image;
}

// What a send that got as far as the multisound block numbered 0 leaves.
Memory withFirstBlock(Memory memory, const SystemImage& sent)
{
    // Neither the wave memory nor the list changes here: this is the state when the parameters of
    // the first multisound were stored but none of its sample data was.
    memory.blocks[0] = sent.multisounds[0]->params;
    return memory;
}

// What a whole send of the multisounds and the list leaves.
Memory withSampleDataAndList(Memory memory, const SystemImage& sent)
{
    // The running offset into the wave memory. Sample data lies back to back in list order, so
    // BETA begins at the byte where ALPHA ends. The sent data must fit into memory.wave, as the
    // copy does not check it.
    std::size_t byte = 0;
    for (std::size_t i = 0; i < memory.blocks.size(); ++i) {
        // Blocks beyond the sent multisounds are expected to be empty: with two sent, block 2 and
        // those after it are cleared, whatever the instrument held before.
        memory.blocks[i] = i < sent.multisounds.size() ? sent.multisounds[i]->params : ByteVector{};
        if (!memory.blocks[i].empty())
            memory.blocks[i][0] = static_cast<std::uint8_t>(i); // a send numbers them by position
    }
    for (const auto& multisound : sent.multisounds) {
        // Bytes after the last multisound keep their earlier content, so the comparison also
        // catches a send that writes too far.
        std::copy(multisound->pcmData().begin(), multisound->pcmData().end(), memory.wave.begin() + static_cast<std::ptrdiff_t>(byte));
        byte += multisound->pcmData().size();
    }
    memory.list = sent.multisoundList;
    return memory;
}

Memory withWholeSystem(Memory memory, const SystemImage& sent)
{
    // The programs are laid over the state that the sample data and the list leave, so both
    // expectations share one description of the wave memory. The sent image needs at least as many
    // programs as the memory has.
    memory = withSampleDataAndList(std::move(memory), sent);
    for (std::size_t k = 0; k < memory.programs.size(); ++k)
        memory.programs[k] = {sent.programs[k].name, sent.programs[k].params};
    return memory;
}

using Expected = Memory (*)(Memory before, const SystemImage& sent);

// One row of the tables below. The message decides how the test judges the row: with "(no error)"
// it also checks the number of messages, and for a receive it expects the new System in the Disk
// file.
struct FaultCase {
    const char* name;
    EmulatorFaults faults;
    bool sending;
    const char* message;  // "(no error)": the transfer survives
    int notices;          // replies asked for (or dumps sent) again
    // Used by the sending branch alone; the receive rows fill it with unchanged.
    Expected afterSend;   // the instrument's memory after a send
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its output
// instead of the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// Has the signature of Expected, so that "nothing was stored" can stand in the table like the
// other outcomes.
Memory unchanged(Memory before, const SystemImage&)
{
    return before;
}

// Gives each case its own folder and collects the retry notices. The notices are never cleared
// during a test, so those of its clean transfers count as well.
class SpoiledReply : public EmulatorFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    SpoiledReply()
    {
        // A parameterised test's name holds a "/" ("IsAskedForAgainOrStoresNothing/3"), which would
        // make a folder inside a folder that the clean-up below leaves behind.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        // The random number keeps simultaneous runs of the same test out of each other's folder.
        dir = fs::temp_directory_path() / ("tabrel-faults-" + std::to_string(std::random_device()()) + "-" + test);
        fs::remove_all(dir);
        fs::create_directories(dir);
        protocol.notice = [this](const std::string& line) { notices.push_back(line); };
    }
    ~SpoiledReply() override { fs::remove_all(dir); }

    // As `tabrel-cli receive` does it: DISK's System is added and saved only when all came.
    std::string receiveInto(const std::string& disk)
    {
        // The Disk is opened before the transfer and changed only after it, so each early return
        // below leaves the file as it was. Opening, adding and saving lie outside the try: an
        // exception from them fails the test instead of passing for a transfer message.
        DiskSession session;
        session.openForChange(disk, "receive into that.");
        SystemImage image;
        try {
            if (!protocol.identify())
                return "(no identity answer)";
            if (!image.receive(protocol, {}))
                return "(stopped)";
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        session.addReceived(std::move(image), "Received");
        session.save();
        return "(no error)";
    }

    // Works on its own copy of the image, so the caller's source remains the yardstick for the
    // memory expected afterwards.
    std::string send(SystemImage image)
    {
        try {
            if (!protocol.identify())
                return "(no identity answer)";
            if (!image.send(protocol, {}))
                return "(stopped)";
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no error)";
    }

    fs::path dir;
    std::vector<std::string> notices;
};

TEST_P(SpoiledReply, IsAskedForAgainOrStoresNothing)
{
    const FaultCase& c = GetParam();
    const bool survives = std::string(c.message) == "(no error)";
    const SystemImage source = sourceImage();
    std::uint64_t cleanMessages = 0;

    if (!c.sending) {
        emulator->load(source);
        // Taken from the emulator and not from the source, because the Disk must receive what the
        // instrument holds.
        const SystemImage held = emulator->system();
        const std::string disk = (dir / "disk.dssdsk").string();
        {
            Disk first("Faults");
            first.addSystem(makeImage("Kept", {makeLoopedMultisound("KEPT    ", {40})}));
            first.save(disk);
        }
        const std::string before = slurp(disk);
        // What a whole receive adds: the instrument's System, byte for byte.
        fs::copy_file(disk, dir / "expected.dssdsk");
        {
            // The expected file is made with the same open, add and save steps as receiveInto, but
            // with an image that never passed through a transfer. The two files can therefore be
            // compared byte for byte.
            DiskSession expected;
            expected.openForChange((dir / "expected.dssdsk").string(), "receive into that.");
            expected.addReceived(held, "Received");
            expected.save();
        }
        {
            // Measures the message count of a receive without faults, using the same identify and
            // receive calls as receiveInto. This must run before the faults are set.
            SystemImage clean;
            const std::uint64_t start = emulator->messagesReceived();
            ASSERT_TRUE(protocol.identify());
            ASSERT_TRUE(clean.receive(protocol, {}));
            cleanMessages = emulator->messagesReceived() - start;
        }

        emulator->setFaults(c.faults);
        const std::uint64_t start = emulator->messagesReceived();
        EXPECT_EQ(receiveInto(disk), c.message);
        // A failed receive must leave the old file exactly, with its System "Kept"; a surviving
        // one must match the expected file.
        EXPECT_EQ(slurp(disk), survives ? slurp(dir / "expected.dssdsk") : before);
        if (survives) { // a retry costs the one request made again
            // With one notice the count must be one above the clean run. A retry that began the
            // whole transfer again would cost far more messages and fail here.
            EXPECT_EQ(emulator->messagesReceived() - start, cleanMessages + static_cast<std::uint64_t>(c.notices));
        }
    } else {
        {
            // The send that is counted also fills the instrument, hence the reset to the demo
            // content before the state is recorded. Without the reset, a faulty send that stored
            // nothing would look the same as a complete one.
            const std::uint64_t start = emulator->messagesReceived();
            ASSERT_EQ(send(source), "(no error)");
            cleanMessages = emulator->messagesReceived() - start;
        }
        emulator->resetToDemo();
        const Memory before = memoryOf(*emulator);

        emulator->setFaults(c.faults);
        const std::uint64_t start = emulator->messagesReceived();
        EXPECT_EQ(send(source), c.message);
        // Compared after failures too: a send that stops part way leaves what had already arrived,
        // and afterSend describes exactly how much.
        EXPECT_TRUE(memoryOf(*emulator) == c.afterSend(before, source)) << "the instrument's memory";
        if (survives) {
            EXPECT_EQ(emulator->messagesReceived() - start, cleanMessages + static_cast<std::uint64_t>(c.notices));
        }
    }
    // Covers the clean transfers too, so an unexpected retry in one of them also makes the count
    // wrong.
    EXPECT_EQ(notices.size(), static_cast<std::size_t>(c.notices)) << ::testing::PrintToString(notices);
    for (const auto& line : notices)
        EXPECT_TRUE(line.find(" again") != std::string::npos && line.find(" of 3): ") != std::string::npos) << line;

    // Nothing was left out of step: the next transfer works.
    emulator->setFaults({});
    // Loads the source anew because the send cases leave different contents behind; both branches
    // then end with the same full receive.
    emulator->load(source);
    SystemImage image;
    ASSERT_TRUE(protocol.identify());
    ASSERT_TRUE(image.receive(protocol, {}));
    expectSameImage(image, emulator->system());
}

// Strikes at the given occurrence and at each one after it, so the retries are spoiled as well.
// The field is chosen by member pointer, which lets one helper serve all the FaultStrike faults.
EmulatorFaults always(FaultStrike EmulatorFaults::*field, int from = 1)
{
    EmulatorFaults faults;
    faults.*field = FaultStrike::from(from);
    return faults;
}

// Strikes at the k-th occurrence alone, so the repeated request gets a good reply.
EmulatorFaults once(FaultStrike EmulatorFaults::*field, int k = 1)
{
    EmulatorFaults faults;
    faults.*field = k;
    return faults;
}

using F = EmulatorFaults;

// A reply is tried three times, so a lasting fault gives 2 notices and a single one gives 1; an
// echo ends the transfer with 0. The message depends on the step where the strike begins:
// cutInHalf from 10 ends in a program's message, while wrongFunction from 2 ends in "Receive
// error.". The lambda turns the case name into the test name, so names must be unique within the
// suite and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Receive, SpoiledReply,
    ::testing::Values(
        FaultCase{"DamagedListOnce", once(&F::damagedListData), false, "(no error)", 1, unchanged},
        FaultCase{"DamagedListAlways", always(&F::damagedListData), false, "Receive error.", 2, unchanged},
        FaultCase{"DamagedSecondBlockOnce", once(&F::damagedBlockData, 2), false, "(no error)", 1, unchanged},
        FaultCase{"DamagedBlockAlways", always(&F::damagedBlockData), false, "Multisound read failed.", 2, unchanged},
        FaultCase{"AnotherBlockOnce", once(&F::anotherBlock), false, "(no error)", 1, unchanged},
        FaultCase{"AnotherBlockAlways", always(&F::anotherBlock, 2), false, "Multisound read failed.", 2, unchanged},
        FaultCase{"WrongAddressesInTheThirdChunkOnce", once(&F::wrongSampleAddresses, 3), false, "(no error)", 1,
                  unchanged},
        FaultCase{"WrongAddressesAlways", always(&F::wrongSampleAddresses), false, "Received data checksum failed.", 2,
                  unchanged},
        FaultCase{"WrongChecksumOnce", once(&F::wrongChecksumInPcmReply, 2), false, "(no error)", 1, unchanged},
        FaultCase{"WrongChecksumAlways", always(&F::wrongChecksumInPcmReply), false, "Received data checksum failed.", 2,
                  unchanged},
        FaultCase{"WrongChannelOnAProgramOnce", once(&F::wrongChannel, 7), false, "(no error)", 1, unchanged},
        FaultCase{"WrongChannelAlways", always(&F::wrongChannel), false, kChannelMessage.c_str(), 2, unchanged},
        FaultCase{"WrongChannelFromTheFirstSampleReply", always(&F::wrongChannel, 36), false, kChannelMessage.c_str(), 2,
                  unchanged},
        FaultCase{"WrongFunctionOnce", once(&F::wrongFunction, 2), false, "(no error)", 1, unchanged},
        FaultCase{"WrongFunctionAlways", always(&F::wrongFunction, 2), false, "Receive error.", 2, unchanged},
        FaultCase{"CutInHalfOnce", once(&F::cutInHalf, 38), false, "(no error)", 1, unchanged},
        FaultCase{"CutInHalfFromAProgram", always(&F::cutInHalf, 10), false, "Program read failed.", 2, unchanged},
        FaultCase{"EchoOfTheIdentityRequest", once(&F::echo), false, kThruLoopMessage, 0, unchanged},
        FaultCase{"EchoOfTheListRequest", once(&F::echo, 3), false, kThruLoopMessage, 0, unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

// The outcome of a write error: the sample data and the list arrived, and the programs are still
// the earlier ones.
Memory programsStayed(Memory before, const SystemImage& sent)
{
    return withSampleDataAndList(std::move(before), sent);
}

// The dumps run in this order: parameters of ALPHA (1), its three chunks (2-4), parameters of BETA
// (5), its one chunk (6), the list (7). So strike 2 hits sample data and strike 7 the list. A data
// load error on dump 1 means that nothing was stored, hence unchanged. With a spoiled answer or an
// echo the dump itself was stored and only the reply was bad, hence withFirstBlock.
INSTANTIATE_TEST_SUITE_P(
    Send, SpoiledReply,
    ::testing::Values(
        FaultCase{"DataLoadErrorOnAPcmDumpOnce", once(&F::dataLoadErrorOnDump, 2), true, "(no error)", 1, withWholeSystem},
        FaultCase{"DataLoadErrorOnTheListOnce", once(&F::dataLoadErrorOnDump, 7), true, "(no error)", 1, withWholeSystem},
        FaultCase{"DataLoadErrorAlways", always(&F::dataLoadErrorOnDump), true, "Program read failed.", 2, unchanged},
        FaultCase{"DataLoadErrorFromAPcmDump", always(&F::dataLoadErrorOnDump, 2), true, "PCM data send failed.", 2,
                  withFirstBlock},
        FaultCase{"WrongChannelOnAnAcknowledgementOnce", once(&F::wrongChannel, 5), true, "(no error)", 1,
                  withWholeSystem},
        FaultCase{"WrongChannelAlways", always(&F::wrongChannel), true, kChannelMessage.c_str(), 2, withFirstBlock},
        FaultCase{"WrongFunctionOnce", once(&F::wrongFunction, 9), true, "(no error)", 1, withWholeSystem},
        FaultCase{"WrongFunctionAlways", always(&F::wrongFunction), true, "Program read failed.", 2, withFirstBlock},
        FaultCase{"CutInHalfOnce", once(&F::cutInHalf, 12), true, "(no error)", 1, withWholeSystem},
        FaultCase{"CutInHalfAlways", always(&F::cutInHalf), true, "Program read failed.", 2, withFirstBlock},
        FaultCase{"WriteError", faultsWith([](F& f) { f.writeError = true; }), true, "Program read failed.", 2,
                  programsStayed},
        FaultCase{"EchoOfTheFirstDump", once(&F::echo, 3), true, kThruLoopMessage, 0, withFirstBlock},
        FaultCase{"RealTimeNoise", faultsWith([](F& f) { f.realTimeNoise = true; }), true, "(no error)", 0,
                  withWholeSystem}),
    [](const auto& info) { return std::string(info.param.name); });

// The retry notices name the reply that was asked for again and why, and the channel message
// follows the identity reply's.
TEST_F(EmulatorFixture, NoticesSayWhichReplyWasAskedForAgain)
{
    // No identify call comes first here, so the first reply that wrongChannel can strike is the
    // multisound list.
    emulator->load(sourceImage());
    std::vector<std::string> notices;
    protocol.notice = [&](const std::string& line) { notices.push_back(line); };
    EmulatorFaults faults;
    faults.wrongSampleAddresses = 3; // the third chunk: words 4000-4199 of ALPHA
    faults.wrongChannel = 1;         // the multisound list
    emulator->setFaults(faults);
    SystemImage image;
    ASSERT_TRUE(image.receive(protocol, {}));
    // Two different faults in one transfer each cost one retry, and the notices come in the order
    // of the transfer: the list before the sample data.
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "Asked the DSS-1 again for the multisound list (try 2 of 3): it came on MIDI channel 2.",
                           "Asked the DSS-1 again for the sample data of words 4000-4199 (try 2 of 3): it carried words "
                           "4001-4200."}));

    notices.clear();
    // Clears the two earlier strikes, so that the send meets the data load error alone.
    faults = {};
    // Dump 1 holds the parameters of the block numbered 0; the notice counts from one and calls it
    // multisound 1.
    faults.dataLoadErrorOnDump = 1;
    emulator->setFaults(faults);
    ASSERT_TRUE(image.send(protocol, {}));
    EXPECT_EQ(notices, (std::vector<std::string>{"Sent the parameters of multisound 1 to the DSS-1 again (try 2 of 3): it "
                                                 "answered with a data load error."}));
}

// Slow: each of these waits out the 5 s read time-out once for every try.
struct SilentCase {
    const char* name;
    EmulatorFaults faults;
    // Whether identify still succeeds under the fault. If it does, the test goes on to a receive,
    // which must then fail.
    bool identified;
};

void PrintTo(const SilentCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlowSilentInstrument : public EmulatorFixture, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SlowSilentInstrument, ReadErrorOrNoIdentityThenRecovers)
{
    const SilentCase& c = GetParam();
    emulator->setFaults(c.faults);
    // Silence during identification is reported as false, not as an exception, so this call stands
    // outside the try below.
    EXPECT_EQ(protocol.identify(), c.identified);
    if (c.identified) {
        SystemImage image;
        try {
            image.receive(protocol, {});
            // Reached when receive returns at all, whether with true or false: silence in the
            // middle of a transfer has to throw.
            ADD_FAILURE() << "the receive ended without an error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Read error.");
        }
    }
    // The same protocol object is used again without being rebuilt, which shows that a time-out
    // leaves nothing behind that upsets the next exchange.
    emulator->setFaults({});
    SystemImage image;
    ASSERT_TRUE(protocol.identify());
    EXPECT_TRUE(image.receive(protocol, {}));
    EXPECT_FALSE(image.multisounds.empty());
}

// The first three faults already stop the identification, so for them the receive is tried only
// after recovery. The last one falls silent after message 10, late enough for identify to succeed
// and the receive to break off.
INSTANTIATE_TEST_SUITE_P(
    Faults, SlowSilentInstrument,
    ::testing::Values(SilentCase{"NoAnswer", faultsWith([](EmulatorFaults& f) { f.noAnswer = true; }), false},
                      SilentCase{"NoIdentityAnswer", faultsWith([](EmulatorFaults& f) { f.noIdentityAnswer = true; }), false},
                      SilentCase{"RepliesCutShort", faultsWith([](EmulatorFaults& f) { f.cutRepliesShort = true; }), false},
                      SilentCase{"SilentAfterTheTenthMessage",
                                 faultsWith([](EmulatorFaults& f) { f.silentAfterMessage = 10; }), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
