// SPDX-License-Identifier: GPL-3.0-or-later
// MidiIoDevice over a scripted backend: opening, the exchange and its edge cases, every error.
#include "MidiIoDevice.h"
#include "ScriptedDriver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Checks the exact error texts, results and sent bytes of MidiIoDevice against a driver whose
// behaviour the test dictates. The fixture gives the driver to the list but keeps the state shared
// with it; there a test sets answers and failures, and reads back what was sent and what is still
// open. A usual test opens a device, calls answerWith, then runs transact or write and examines
// both the Transaction and that state. Several tests follow an error with a good exchange, to show
// that the device still works.
class MidiIoDeviceTest : public ::testing::Test {
protected:
    MidiIoDeviceTest()
    {
        auto driver = std::make_unique<ScriptedDriver>();
        // Taken before the move below, after which the local pointer is null.
        state = driver->state();
        drivers.add(std::move(driver));
    }

    // The responder ignores the request and gives these same pieces each time, until another call
    // replaces it. It is exchanged under the state's mutex.
    void answerWith(std::vector<Bytes> pieces)
    {
        std::lock_guard lock(state->mutex);
        state->responder = [pieces](const Bytes&) { return pieces; };
    }

    MidiDrivers drivers;
    std::shared_ptr<ScriptedDriver::State> state;
};

TEST_F(MidiIoDeviceTest, NamesAreListedInDriverOrder)
{
    // A second driver with the same port names: duplicates stay in the list and are not merged.
    drivers.add(std::make_unique<ScriptedDriver>());
    EXPECT_EQ(midiInputNames(drivers), (std::vector<std::string>{"Scripted In", "Scripted In"}));
    EXPECT_EQ(midiOutputNames(drivers), (std::vector<std::string>{"Scripted Out", "Scripted Out"}));
}

TEST_F(MidiIoDeviceTest, OpenErrors)
{
    {
        MidiIoDevice device(drivers);
        EXPECT_EQ(errorOf([&] { device.open("Nowhere", "Scripted Out"); }), "Midi Input device not found.");
        // The sum covers both directions: after an unknown input name the output must not have
        // been opened either.
        EXPECT_EQ(state->inputsOpen + state->outputsOpen, 0);
    }
    {
        // The input is opened, then closed again when the output is not found.
        MidiIoDevice device(drivers);
        EXPECT_EQ(errorOf([&] { device.open("Scripted In", "Nowhere"); }), "MIDI Output device not found.");
        EXPECT_FALSE(device.inputOpen());
        EXPECT_EQ(state->inputsOpen, 0);
    }
    {
        state->failInputOpen = true;
        state->inputOpenFailure = MidiOpenFailure::allocated;
        MidiIoDevice device(drivers);
        EXPECT_EQ(errorOf([&] { device.open("Scripted In", "Scripted Out"); }),
                  "Error when opening MIDI Input: The specified resource is already allocated.");
        // Cleared so that the next block gets past the input and fails at the output.
        state->failInputOpen = false;
    }
    {
        state->failOutputOpen = true;
        state->outputOpenFailure = MidiOpenFailure::unknown;
        MidiIoDevice device(drivers);
        EXPECT_EQ(errorOf([&] { device.open("Scripted In", "Scripted Out"); }), "Error when opening MIDI Input: Unknown error.");
        // The input had already been opened when the output failed, so it has to be closed again.
        EXPECT_EQ(state->inputsOpen, 0);
    }
}

TEST_F(MidiIoDeviceTest, NeverOpenedDeviceTouchesNothing)
{
    {
        MidiIoDevice device(drivers);
        Transaction t;
        // The buffer is a usable one, so the missing port is the only thing left to complain
        // about.
        t.reply.assign(6, 0);
        EXPECT_EQ(errorOf([&] { device.transact(t); }), "Device not open.");
        EXPECT_EQ(errorOf([&] { device.write(t); }), "Error writing to device.");
    }
    EXPECT_TRUE(state->sent.empty());
}

TEST_F(MidiIoDeviceTest, ReplyShorterThanBufferKeepsTheRest)
{
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    // The reply arrives in three pieces that split it at arbitrary places. 0xFE is a MIDI
    // real-time byte, which may appear inside a message and is not part of it, so seven bytes
    // arrive and six are counted.
    answerWith({{0xF0, 0x42}, {0xFE, 0x30, 0x0B}, {0x23, 0xF7}});
    Transaction t;
    t.request = {0xF0, 0x01, 0xF7};
    // The filler 0x55 shows that bytes behind the reply are left alone.
    t.reply.assign(10, 0x55);
    EXPECT_EQ(device.transact(t), 6);
    EXPECT_TRUE(t.done);
    EXPECT_EQ(t.received, 6);
    EXPECT_EQ(t.reply, (Bytes{0xF0, 0x42, 0x30, 0x0B, 0x23, 0xF7, 0x55, 0x55, 0x55, 0x55}));
    EXPECT_EQ(state->sent, (std::vector<Bytes>{{0xF0, 0x01, 0xF7}}));
}

TEST_F(MidiIoDeviceTest, ReplyLongerThanBufferFillsItAndTheRestIsDiscarded)
{
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    // Eight bytes for a buffer of four: the first four are kept and the call returns 4, not 8.
    answerWith({{0xF0, 1, 2, 3, 4, 5, 6, 0xF7}});
    Transaction t;
    t.request = {0xF0, 0xF7};
    t.reply.assign(4, 0);
    EXPECT_EQ(device.transact(t), 4);
    EXPECT_EQ(t.reply, (Bytes{0xF0, 1, 2, 3}));

    // If the four surplus bytes were still waiting, they would turn up at the front of this second
    // reply.
    answerWith({{0xF0, 9, 0xF7}});
    t.reply.assign(4, 0);
    EXPECT_EQ(device.transact(t), 3);
    EXPECT_EQ(t.reply, (Bytes{0xF0, 9, 0xF7, 0}));
}

TEST_F(MidiIoDeviceTest, ReceivesFromStartIndex)
{
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    answerWith({{0xF0, 7, 0xF7}});
    Transaction t;
    t.request = {0xF0, 0xF7};
    t.reply.assign(4, 0xAA);
    // The reply is stored from index 2 on. Three bytes need 2 + 3 = 5 places, so the buffer grows
    // from 4 to 5, while the result counts only the 3 bytes received.
    t.startIndex = 2;
    EXPECT_EQ(device.transact(t), 3);
    EXPECT_EQ(t.reply, (Bytes{0xAA, 0xAA, 0xF0, 7, 0xF7})); // enlarged, never shortened
}

TEST_F(MidiIoDeviceTest, TransactRefusesBadBuffersBeforeSending)
{
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    Transaction t;
    t.request = {0xF0, 0xF7};
    EXPECT_EQ(errorOf([&] { device.transact(t); }), "Read buffer length is zero.");
    t.reply.assign(4, 0);
    // Index 4 is the first one outside a buffer of four bytes.
    t.startIndex = 4;
    EXPECT_EQ(errorOf([&] { device.transact(t); }), "startIndex is past end of buffer.");
    t.startIndex = 0;
    // 0x10001 is 65537, one byte more than 64 KiB.
    t.reply.assign(0x10001, 0);
    EXPECT_EQ(errorOf([&] { device.transact(t); }), "Parameter is out of range.");
    EXPECT_TRUE(state->sent.empty());
    EXPECT_FALSE(t.done);
}

TEST_F(MidiIoDeviceTest, InputThatGoesAwayFailsTheStartAndNothingStaysQueued)
{
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    Transaction t;
    t.request = {0xF0, 0xF7};
    t.reply.assign(4, 0);
    for (const auto& [checks, message] : std::vector<std::pair<int, std::string>>{
             {0, "Error adding MIDI In buffer."}, {1, "Error starting MIDI In recording."}}) {
        // With 0 the exchange fails at adding the buffer, with 1 a step later at starting the
        // recording.
        state->aliveChecks = checks;
        EXPECT_EQ(errorOf([&] { device.transact(t); }), message);
    }
    // Both steps come before the request goes out, so a lost input never leaves the instrument
    // answering to nobody.
    EXPECT_TRUE(state->sent.empty());

    // Lifts the failure. The same Transaction then succeeds, so neither failed start left anything
    // behind that blocks the next.
    state->aliveChecks = -1;
    answerWith({{0xF0, 5, 0xF7}});
    EXPECT_EQ(device.transact(t), 3);
    EXPECT_EQ(t.reply, (Bytes{0xF0, 5, 0xF7, 0}));
}

TEST_F(MidiIoDeviceTest, WriteSendsAndReportsFailure)
{
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    Transaction t;
    device.write(t); // zero bytes: reported sent, nothing goes out
    EXPECT_TRUE(t.done);
    EXPECT_TRUE(state->sent.empty());

    t.request = {0xC0, 0x00};
    device.write(t);
    EXPECT_EQ(state->sent, (std::vector<Bytes>{{0xC0, 0x00}}));

    state->failSends = true;
    EXPECT_EQ(errorOf([&] { device.write(t); }), "Error writing to device.");
    // The flag was already true from the earlier writes, so a failing write has to reset it.
    EXPECT_FALSE(t.done);
    state->failSends = false;
}

// Refused when handed over, or given up on by the backend while going out: either way the
// port says so at once, neither waiting out its own time-out nor the reply's.
TEST_F(MidiIoDeviceTest, MessageTheBackendRefusesIsAWriteErrorAtOnce)
{
    // Pointers to the two switches in the driver's state let one loop body try both ways of
    // failing.
    for (bool ScriptedDriver::State::*failure : {&ScriptedDriver::State::failSends, &ScriptedDriver::State::failAfterSend}) {
        MidiIoDevice device(drivers);
        device.open("Scripted In", "Scripted Out");
        answerWith({{0xF0, 5, 0xF7}});
        Transaction t;
        t.request = {0xF0, 0xF7};
        t.reply.assign(4, 0);
        (*state).*failure = true;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(errorOf([&] { device.transact(t); }), "Error writing to device.");
        EXPECT_EQ(errorOf([&] { device.write(t); }), "Error writing to device.");
        // One second covers both calls together, far less than the 5 s read time-out or the 7 s
        // allowed for sending.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(t.done);

        (*state).*failure = false;
        EXPECT_EQ(device.transact(t), 3); // the input was not left recording
    }
}

// Slow: each waits out the 7 s that a message may take to go out.
class SlowMessageThatNeverGoesOut : public MidiIoDeviceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SlowMessageThatNeverGoesOut, IsAWriteErrorNotASuccessOrAHang)
{
    // The parameter picks the call under test: false for write, true for transact.
    const bool transact = GetParam();
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    answerWith({{0xF0, 5, 0xF7}}); // even an answer does not make an unsent request a success
    state->neverSent = true;
    Transaction t;
    t.request = {0xF0, 0x42, 0x30, 0x0B, 0x13, 0xF7};
    t.reply.assign(6, 0);
    const auto start = std::chrono::steady_clock::now();
    // The cast gives both branches of the conditional the type void, since write's result is not
    // used and transact returns a count.
    EXPECT_EQ(errorOf([&] { transact ? (void)device.transact(t) : device.write(t); }), "Error writing to device.");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(6900));
    // Waiting for the reply as well would add the 5 s read time-out and reach about 12 s, well
    // over this limit.
    EXPECT_LE(waited, std::chrono::milliseconds(8500));
    EXPECT_FALSE(t.done);
}

// Names the two runs Write and Transact in the test report, where they would otherwise appear as 0
// and 1.
INSTANTIATE_TEST_SUITE_P(WriteAndTransact, SlowMessageThatNeverGoesOut, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Transact" : "Write"; });

TEST_F(MidiIoDeviceTest, CloseErrorWhileDestroyingIsSwallowed)
{
    // 65 is the code for buffers still in the queue, as CloseErrorTexts below shows.
    state->closeError = 65;
    {
        MidiIoDevice device(drivers);
        device.open("Scripted In", "Scripted Out");
    }
    // Both ports count as closed in spite of the error. An exception leaving the destructor would
    // have ended the whole test program.
    EXPECT_EQ(state->inputsOpen + state->outputsOpen, 0);
}

TEST_F(MidiIoDeviceTest, CloseErrorTexts)
{
    EXPECT_EQ(outputCloseErrorText(5), "The specified device handle is invalid.");
    EXPECT_EQ(outputCloseErrorText(65), "Buffers are still in the queue.");
    // A code without a text of its own, such as 3, falls back to this one.
    EXPECT_EQ(outputCloseErrorText(3), "Unknown.");
    EXPECT_EQ(openErrorText(MidiOpenFailure::badDeviceId), "The specified device identifier is out of range.");
}

// Slow: waits out the 5 s read time-out.
TEST_F(MidiIoDeviceTest, SlowNoReplyIsReadErrorAndTheNextExchangeWorks)
{
    MidiIoDevice device(drivers);
    device.open("Scripted In", "Scripted Out");
    answerWith({{0xF0, 0x01}}); // never finished
    Transaction t;
    t.request = {0xF0, 0xF7};
    t.reply.assign(6, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf([&] { device.transact(t); }), "Read error.");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LE(waited, std::chrono::milliseconds(6500));
    EXPECT_FALSE(t.done);

    // The first piece completes the message that timed out and must be skipped. The result 3 and
    // the 0x03 show that only the new message was taken.
    answerWith({{0x02, 0xF7}, {0xF0, 0x03, 0xF7}}); // the end of the old message, then the new one
    EXPECT_EQ(device.transact(t), 3);
    EXPECT_EQ(t.reply[1], 0x03);
}

} // namespace
