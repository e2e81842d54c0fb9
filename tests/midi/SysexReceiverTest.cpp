// SPDX-License-Identifier: GPL-3.0-or-later
// The port layer's input side: which bytes reach the queued buffer, and when it is handed back.
#include "SysexReceiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One delivery and what it must leave behind: the bytes fed in, the size of the one queued buffer,
// whether that buffer is handed back, and what it holds. The last two are independent:
// "Unfinished" expects three recorded bytes in a buffer that is not done.
struct ReceiverCase {
    const char* name;
    Bytes arriving;
    std::uint32_t bufferSize;
    bool done;
    Bytes recorded;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name and not a
// dump of the struct's bytes.
void PrintTo(const ReceiverCase& c, std::ostream* out)
{
    *out << c.name;
}

class SysexReceiverCases : public ::testing::TestWithParam<ReceiverCase> {};

Bytes recordedBytes(SysexReceiver& receiver, SysexInBuffer& buffer)
{
    // The buffer's storage can be longer than what arrived, so only the recorded prefix is
    // compared; bytes past the count carry no meaning.
    return Bytes(buffer.data.begin(), buffer.data.begin() + receiver.recorded(buffer));
}

TEST_P(SysexReceiverCases, WholeAndByteByByte)
{
    const ReceiverCase& c = GetParam();
    // The same bytes must give the same result however they are cut up, so the receiver has to
    // carry its place in a message from one deliver to the next. Each way gets a fresh receiver
    // and buffer.
    for (const bool byteByByte : {false, true}) {
        SysexReceiver receiver;
        SysexInBuffer buffer(c.bufferSize);
        receiver.addBuffer(&buffer);
        receiver.start();
        if (byteByByte)
            for (const std::uint8_t byte : c.arriving)
                receiver.deliver(&byte, 1);
        else
            receiver.deliver(c.arriving);
        EXPECT_EQ(receiver.isDone(buffer), c.done) << (byteByByte ? "byte by byte" : "in one piece");
        EXPECT_EQ(recordedBytes(receiver, buffer), c.recorded) << (byteByByte ? "byte by byte" : "in one piece");
        // The buffer is declared after the receiver and so is destroyed first. "Unfinished" and
        // "StrayF7" leave it queued, and reset takes it out of the receiver's hands before it
        // goes.
        receiver.reset();
    }
}

// In "StatusByteEndsMessage" the 0x90 is kept as the fourth and last byte; the later F0 04 F7
// finds no second buffer and changes nothing. In "FullBufferHandedBack" three bytes fill the
// buffer, which is done without an F7.
INSTANTIATE_TEST_SUITE_P(
    Messages, SysexReceiverCases,
    ::testing::Values(
        ReceiverCase{"Plain", {0xF0, 0x42, 0x30, 0x0B, 0x23, 0xF7}, 20, true, {0xF0, 0x42, 0x30, 0x0B, 0x23, 0xF7}},
        ReceiverCase{"RealTimeInsideAndAround", {0xF8, 0xF0, 0x42, 0xFE, 0x30, 0xFA, 0x0B, 0xFF, 0xF7, 0xF8}, 20, true,
                     {0xF0, 0x42, 0x30, 0x0B, 0xF7}},
        ReceiverCase{"OtherBytesBefore", {0x90, 0x3C, 0x40, 0x12, 0xF0, 0x01, 0xF7}, 20, true, {0xF0, 0x01, 0xF7}},
        ReceiverCase{"SecondF0StartsOver", {0xF0, 0x01, 0x02, 0xF0, 0x03, 0xF7}, 20, true, {0xF0, 0x03, 0xF7}},
        ReceiverCase{"StatusByteEndsMessage", {0xF0, 0x01, 0x02, 0x90, 0x03, 0xF7, 0xF0, 0x04, 0xF7}, 20, true,
                     {0xF0, 0x01, 0x02, 0x90}},
        ReceiverCase{"FullBufferHandedBack", {0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}, 3, true, {0xF0, 0x01, 0x02}},
        ReceiverCase{"Unfinished", {0xF0, 0x01, 0x02}, 20, false, {0xF0, 0x01, 0x02}},
        ReceiverCase{"StrayF7", {0xF7, 0x01}, 20, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SysexReceiver, TailOfAnOverlongMessageDoesNotReachTheNextBuffer)
{
    SysexReceiver receiver;
    SysexInBuffer first(3), second(10);
    receiver.addBuffer(&first);
    receiver.addBuffer(&second);
    receiver.start();
    // F0 01 02 fills the first buffer. The 03 04 F7 that follows belongs to the same message and
    // is skipped; the second buffer begins only at the next F0.
    receiver.deliver({0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7, 0xF0, 0x05, 0xF7});
    EXPECT_EQ(recordedBytes(receiver, first), (Bytes{0xF0, 0x01, 0x02}));
    EXPECT_EQ(recordedBytes(receiver, second), (Bytes{0xF0, 0x05, 0xF7}));
}

// System-common bytes (F1-F6) are status bytes, not real-time ones: inside a reply each ends it
// at once, with what came, and what follows up to the next F0 reaches no buffer.
TEST(SysexReceiver, SystemCommonBytesEndTheMessage)
{
    // The range stops short of F7, the regular end of a message, and of F8 and above, the
    // real-time bytes.
    for (std::uint8_t common = 0xF1; common <= 0xF6; ++common) {
        SysexReceiver receiver;
        SysexInBuffer first(10), second(10);
        receiver.addBuffer(&first);
        receiver.addBuffer(&second);
        receiver.start();
        receiver.deliver({0xF0, 0x42, common, 0x30, 0x0B, 0xF7, 0xF0, 0x05, 0xF7});
        EXPECT_TRUE(receiver.isDone(first)) << int(common);
        EXPECT_EQ(recordedBytes(receiver, first), (Bytes{0xF0, 0x42, common})) << int(common);
        EXPECT_EQ(recordedBytes(receiver, second), (Bytes{0xF0, 0x05, 0xF7})) << int(common);
        receiver.reset();
    }
}

TEST(SysexReceiver, MessagesWhileNotRecordingAreDropped)
{
    SysexReceiver receiver;
    SysexInBuffer buffer(10);
    receiver.addBuffer(&buffer);
    receiver.deliver({0xF0, 0x01, 0xF7}); // a late reply, before recording starts
    receiver.start();
    // The leading 02 F7 has no F0 before it, so it must not open or complete the buffer.
    receiver.deliver({0x02, 0xF7, 0xF0, 0x03, 0xF7});
    EXPECT_EQ(recordedBytes(receiver, buffer), (Bytes{0xF0, 0x03, 0xF7}));
}

TEST(SysexReceiver, ResetHandsBackWhatIsQueued)
{
    SysexReceiver receiver;
    SysexInBuffer buffer(10);
    receiver.addBuffer(&buffer);
    receiver.start();
    receiver.deliver({0xF0, 0x01});
    receiver.reset();
    EXPECT_TRUE(receiver.isDone(buffer));
    receiver.deliver({0x02, 0xF7}); // the rest of the message goes nowhere
    // The count stays at the two bytes, F0 01, that came before the reset.
    EXPECT_EQ(receiver.recorded(buffer), 2u);
}

} // namespace

namespace {

// Before a request is made again, the input is waited out until it falls quiet: bytes keep it
// busy, real-time bytes do not.
TEST(SysexReceiverQuiet, BytesKeepItBusyRealTimeBytesDoNot)
{
    using namespace std::chrono_literals;
    SysexReceiver receiver;
    const auto start = SysexReceiver::Clock::now();
    EXPECT_TRUE(receiver.waitQuiet(20ms, start + 1s)); // nothing ever came

    receiver.deliver(Bytes{0xF0, 0x42});
    // No 200 ms of quiet can pass before a deadline 20 ms away, so the wait gives up with false.
    EXPECT_FALSE(receiver.waitQuiet(200ms, SysexReceiver::Clock::now() + 20ms));
    std::thread chatter([&] {
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(5ms);
            receiver.deliver(Bytes{0x01});
        }
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(5ms);
            receiver.deliver(Bytes{0xFE}); // active sensing
        }
    });
    receiver.deliver(Bytes{0x02});
    const auto waited = SysexReceiver::Clock::now();
    EXPECT_TRUE(receiver.waitQuiet(40ms, waited + 5s));
    // The thread uses the receiver by reference, and destroying a std::thread that was not joined
    // ends the program. The checks before this point are EXPECTs, which do not return early past
    // the join.
    chatter.join();
    const auto took = SysexReceiver::Clock::now() - waited;
    EXPECT_GE(took, 80ms); // the ten data bytes, then the quiet
    EXPECT_LT(took, 1000ms);
}

} // namespace
