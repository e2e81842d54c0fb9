// SPDX-License-Identifier: GPL-3.0-or-later
// Every fault the emulator can show ends the transfer with the instrument's message, and the
// next transfer works.
#include "EmulatorFixture.h"

namespace {

// Runs transfers against an emulator that has been told to misbehave, in two parameterized suites
// and one plain fixture test. A test sets the faults, calls identify and a send or receive, and
// compares the text of the caught std::runtime_error with the expected one. The two suites then
// clear the faults and receive again over the same protocol object, so a fault that leaves the
// protocol in a bad state shows up there. The parameter rows are built by faultsWith and labelled
// by PrintTo and the name lambdas.
struct FaultCase {
    const char* name;
    EmulatorFaults faults;
    bool sending; // the fault shows in a send, else in a receive
    const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class TransferFault : public EmulatorFixture, public ::testing::WithParamInterface<FaultCase> {};

// Starts from default faults and lets the function change them, so a row spells out just the fault
// it differs in. The parameter is a plain function pointer, so the lambdas passed in must not
// capture anything.
EmulatorFaults faultsWith(void (*set)(EmulatorFaults&))
{
    EmulatorFaults faults;
    set(faults);
    return faults;
}

TEST_P(TransferFault, EndsWithItsMessageAndTheNextTransferWorks)
{
    const FaultCase& c = GetParam();
    const SystemImage demo = emulator->system();
    emulator->setFaults(c.faults);
    // Stays in place when nothing is thrown, so the rows that expect "(no error)" go through the
    // same comparison as the failing ones.
    std::string error = "(no error)";
    try {
        ASSERT_TRUE(protocol.identify());
        SystemImage image = c.sending ? demo : SystemImage{};
        if (c.sending)
            image.send(protocol, {});
        else
            image.receive(protocol, {});
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, c.message);

    emulator->setFaults({});
    // Puts the demo back whatever a send did to the emulator's contents, since the closing receive
    // is compared with the image taken at the start.
    emulator->resetToDemo();
    SystemImage image;
    ASSERT_TRUE(protocol.identify());
    ASSERT_TRUE(image.receive(protocol, {}));
    expectSameImage(image, demo);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransferFault,
    ::testing::Values(
        FaultCase{"WrongChecksumInSecondPcmReply", faultsWith([](EmulatorFaults& f) { f.wrongChecksumInPcmReply = 2; }),
                  false, "Received data checksum failed."},
        FaultCase{"DataLoadErrorOnMultisoundBlock", faultsWith([](EmulatorFaults& f) { f.dataLoadErrorOnDump = 1; }),
                  true, "Program read failed."},
        FaultCase{"DataLoadErrorOnPcmDump", faultsWith([](EmulatorFaults& f) { f.dataLoadErrorOnDump = 2; }), true,
                  "PCM data send failed."},
        FaultCase{"WriteError", faultsWith([](EmulatorFaults& f) { f.writeError = true; }), true, "Program read failed."},
        FaultCase{"RealTimeNoiseIsHarmless", faultsWith([](EmulatorFaults& f) { f.realTimeNoise = true; }), false,
                  "(no error)"},
        FaultCase{"RealTimeNoiseWhileSending", faultsWith([](EmulatorFaults& f) { f.realTimeNoise = true; }), true,
                  "(no error)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmulatorFixture, DataLoadErrorOnTheListAndOnAProgram)
{
    // The demo's multisounds take one block dump each plus one PCM dump per 2000 words.
    SystemImage demo = emulator->system();
    int dumps = 0;
    // Adding 1999 before dividing rounds up: 2000 words give 3999 / 2000 = 1 PCM dump, 2001 words
    // give 4000 / 2000 = 2.
    for (const auto& multisound : demo.multisounds)
        dumps += 1 + (multisound->lengthInWords() + 1999) / 2000;
    // Dumps are counted from 1, so dumps + 1 is the first one after the last multisound.
    for (const int k : {dumps + 1, dumps + 2}) {
        EmulatorFaults faults;
        faults.dataLoadErrorOnDump = k; // the list dump, then program 0's dump
        emulator->setFaults(faults);
        SystemImage image = demo;
        try {
            image.send(protocol, {});
            ADD_FAILURE() << "dump " << k << " was refused but the send went on";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Program read failed.") << "dump " << k;
        }
    }
}

// Slow: each of these waits out the 5 s read time-out once.
struct SilentCase {
    const char* name;
    EmulatorFaults faults;
    // The expected result of identify() under the faults; when it is false, the faulty receive is
    // skipped.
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
    EXPECT_EQ(protocol.identify(), c.identified);
    if (c.identified) {
        SystemImage image;
        try {
            image.receive(protocol, {});
            ADD_FAILURE() << "the receive ended without an error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Read error.");
        }
    }
    emulator->setFaults({});
    SystemImage image;
    ASSERT_TRUE(protocol.identify());
    EXPECT_TRUE(image.receive(protocol, {}));
    EXPECT_FALSE(image.multisounds.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SlowSilentInstrument,
    ::testing::Values(SilentCase{"NoAnswer", faultsWith([](EmulatorFaults& f) { f.noAnswer = true; }), false},
                      SilentCase{"NoIdentityAnswer", faultsWith([](EmulatorFaults& f) { f.noIdentityAnswer = true; }), false},
                      SilentCase{"RepliesCutShort", faultsWith([](EmulatorFaults& f) { f.cutRepliesShort = true; }), false},
                      SilentCase{"SilentAfterTheTenthMessage",
                                 faultsWith([](EmulatorFaults& f) { f.silentAfterMessage = 10; }), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
