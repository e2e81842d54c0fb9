// SPDX-License-Identifier: GPL-3.0-or-later
// The time left of a transfer: the bytes it moves, counted from the DSS-1's message lengths and
// checked against the bytes that crossed the emulator's cable, and the text that shows it.
#include "EmulatorFixture.h"

#include "ProgramsOnlySend.h"
#include "ScriptedDriver.h"
#include "SendChoices.h"
#include "SendVerification.h"
#include "TransferClock.h"

namespace {

// The emulator behind a scripted port that answers at once: every byte that crosses the cable,
// either way, is counted before the exchange ends.
class Clock : public ::testing::Test {
protected:
    Clock()
    {
        auto driver = std::make_unique<ScriptedDriver>();
        driver->state()->responder = [this](const Bytes& request) {
            const Bytes reply = emulator.receive(request);
            wireBytes += request.size() + reply.size();
            return reply.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{reply};
        };
        drivers.add(std::move(driver));
        device.open("Scripted In", "Scripted Out");
        protocol.device = &device;
    }

    Dss1Emulator emulator;
    std::uint64_t wireBytes = 0;
    MidiDrivers drivers;
    MidiIoDevice device{drivers};
    Dss1Protocol protocol;
};

// Message lengths (bytes): transfer start 6; list request 6, list 8 + 14 N (its dump the same,
// acknowledged with 6); name-list request 6, reply 262; program request 7, reply 86; program dump
// 94 + 6, write request 7 + 6; block request 7, block 24 + 36 n (n sounds; 60 for one sound, its
// dump acknowledged with 6); PCM request 18, dump 19 + 2 w (acknowledged with 6 when sent);
// program change 2.
TEST_F(Clock, CountsEveryByteOfAWholeTransferAndOfEachStep)
{
    const struct {
        const char* name;
        std::vector<int> lengths;
        std::uint64_t receiveBytes, sendBytes;
    } rows[] = {
        // 6 + 6 + 8 + 6 + 262 + 32 x 93; 6 + 8 + 6 + 32 x 113 + 2
        {"no multisounds", {}, 3264, 3638},
        // + 14 + (7 + 60 + 2 x 37 + 4002); + 14 + (60 + 6 + 2 x 25 + 4002)
        {"2001 words: two chunks", {2001}, 7421, 7770},
        // + 28 + (7 + 60 + 37 + 4000) + (7 + 60); + 28 + (66 + 25 + 4000) + 66
        {"2000 words, then none", {2000, 0}, 7463, 7823},
    };
    const auto wire = [&] { return wireBytes; };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SystemImage image = makeImage(row.lengths);
        emulator.resetToDemo();

        // A send knows everything before it starts, and places every call exactly.
        SystemImage sent = image;
        const TransferClock sendClock = TransferClock::forSend(sent);
        EXPECT_EQ(sendClock.totalBytes(), row.sendBytes);
        std::uint64_t start = wire();
        ASSERT_TRUE(sent.send(protocol, [&](std::string message, std::uint32_t current, std::uint32_t, bool) {
            EXPECT_EQ(sendClock.bytesDone(message, current), wire() - start) << message << " at " << current;
            return true;
        }));
        EXPECT_EQ(wire() - start, row.sendBytes);

        // A receive knows nothing before its list, then counts each block not yet in as the
        // longest (16 sounds: 540 bytes more than one sound), and is exact once all are in.
        SystemImage received;
        const TransferClock receiveClock = TransferClock::forReceive(received);
        start = wire();
        ASSERT_TRUE(received.receive(protocol, [&](std::string message, std::uint32_t current, std::uint32_t, bool) -> bool {
            const std::uint64_t moved = wire() - start;
            const auto counted = receiveClock.bytesDone(message, current);
            if (message == "Multisound list") {
                EXPECT_FALSE(counted.has_value());
            } else if (message.rfind("Multisound: ", 0) == 0) {
                EXPECT_GE(counted.value_or(0), moved) << message << " at " << current;
                EXPECT_LE(counted.value_or(0), moved + 540) << message << " at " << current;
            } else {
                EXPECT_EQ(counted, moved) << message << " at " << current;
            }
            return true;
        }));
        EXPECT_EQ(wire() - start, row.receiveBytes);
        EXPECT_EQ(receiveClock.totalBytes(), row.receiveBytes);
    }
}

// The programs alone, sent and read back, and a whole System read back after its Send: the sent
// image sizes each, so every call is placed exactly (a read-back's list call excepted, before
// which nothing is known).
TEST_F(Clock, PlacesEveryCallOfTheProgramsAloneAndOfAReadBack)
{
    const SystemImage image = makeImage({2001, 3});
    emulator.load(image); // the instrument holds the System's multisounds already
    const auto checked = [&](const TransferClock& clock, std::uint64_t start) {
        return [&clock, start, this](std::string message, std::uint32_t current, std::uint32_t, bool) {
            const auto counted = clock.bytesDone(message, current);
            if (message == "Multisound list" && counted == std::nullopt)
                return true;
            EXPECT_EQ(counted, wireBytes - start) << message << " at " << current;
            return true;
        };
    };
    const struct {
        const char* name;
        TransferClock clock;
        std::function<bool(const ProgressCallback&)> run;
    } rows[] = {
        {"programs sent", TransferClock::forProgramsSend(image),
         [&](const ProgressCallback& progress) {
             bool wrote = false;
             return sendProgramsOnly(image, protocol, progress, wrote);
         }},
        {"programs read back", TransferClock::forProgramsReceive(image),
         [&](const ProgressCallback& progress) { return verifySentPrograms(image, protocol, progress); }},
        {"System read back", TransferClock::forReceive(image),
         [&](const ProgressCallback& progress) { return verifySentSystem(image, protocol, progress); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint64_t start = wireBytes;
        ASSERT_TRUE(row.run(checked(row.clock, start)));
        EXPECT_EQ(wireBytes - start, row.clock.totalBytes());
    }
}

// A Send read back shows the time left of both phases together: at each call, what is still to
// cross the cables of the Send and its read-back, at MIDI speed.
TEST_F(Clock, AVerifiedSendShowsTheTimeLeftOfBothPhases)
{
    for (const bool programsOnly : {false, true}) {
        SCOPED_TRACE(programsOnly ? "programs alone" : "whole System");
        SystemImage image = makeImage({60000, 20000});
        emulator.load(image);
        struct Call {
            std::string message, timeLeft;
            std::uint64_t moved;
        };
        std::vector<Call> calls;
        const std::uint64_t start = wireBytes;
        const SendOutcome outcome = sendAsChosenTimed(
            image, protocol, {.verify = true, .programsOnly = programsOnly},
            [&](std::string message, std::uint32_t, std::uint32_t, bool, const std::string& timeLeft) {
                calls.push_back({std::move(message), timeLeft, wireBytes - start});
                return true;
            });
        ASSERT_TRUE(outcome.completed);
        const std::uint64_t all = wireBytes - start;
        ASSERT_GE(calls.size(), 34u);
        EXPECT_EQ(calls.back().timeLeft, ""); // the last call
        bool verifying = false;
        for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
            verifying = verifying || calls[i].message.rfind("Verify: ", 0) == 0;
            if (calls[i].message == "Verify: Multisound list")
                continue; // keeps the time shown last
            EXPECT_EQ(calls[i].timeLeft, timeLeftText(static_cast<double>(all - calls[i].moved) / kMidiBytesPerSecond))
                << calls[i].message;
        }
        EXPECT_TRUE(verifying);
        if (!programsOnly) { // 330 KB in all: the read-back is counted from the start
            EXPECT_EQ(calls.front().timeLeft, timeLeftText(static_cast<double>(all) / kMidiBytesPerSecond));
        }
    }
}

TEST(TimeLeftText, RoundsMoreCoarselyAsTheTimeGrows)
{
    const struct {
        double seconds;
        const char* text;
    } rows[] = {
        {0, "a few seconds left"},      {9.9, "a few seconds left"}, {10, "10 s left"},
        {12.4, "10 s left"},            {12.5, "15 s left"},         {57.4, "55 s left"},
        {57.5, "1 min left"},           {64.9, "1 min left"},        {65, "1 min 10 s left"},
        {160.2, "2 min 40 s left"},     {174, "2 min 50 s left"},    {594.9, "9 min 50 s left"},
        {175, "3 min left"},            {595, "10 min left"},        {729, "12 min left"},
        {7200, "120 min left"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(timeLeftText(row.seconds), row.text) << row.seconds;
}

// The adapter hands each call on with its time: none before a receive's list has come, the time
// shown last for a call that is no step of the transfer, none on the last call.
TEST(TimeLeftProgress, ShowsTheTimeOnceKnownAndKeepsItThroughOtherCalls)
{
    SystemImage image = makeImage({160000});
    SystemImage receiving;
    std::vector<std::pair<std::string, std::string>> shown;
    const ProgressCallback progress = withTimeLeft(
        TransferClock::forReceive(receiving),
        [&](std::string message, std::uint32_t, std::uint32_t, bool, const std::string& timeLeft) {
            shown.emplace_back(std::move(message), timeLeft);
            return true;
        });
    progress("Multisound list", 0, 524288 + 2824, false);
    receiving.multisoundList = image.multisoundList; // the list has come
    progress("Program name list", 14, 2614 + 320000, false);
    progress("A reply asked for again", 14, 2614 + 320000, false);
    progress("Multisound: MSOUND0 ", 2614 + 160000, 2614 + 320000, false);
    progress("Done", 2614 + 320000, 2614 + 320000, true);
    // 3264 + 14 + (7 + 600 + 80 x 37 + 320000) = 326845 bytes in all, the block counted as the
    // longest; 6 + 6 + 8 + 14 moved at the name list, 326811 left: 104.6 s. Half the samples on,
    // 268 + 2976 + 607 + 40 x 37 + 160000 more have moved, 161480 left: 51.7 s.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Multisound list", ""},
        {"Program name list", "1 min 40 s left"},
        {"A reply asked for again", "1 min 40 s left"},
        {"Multisound: MSOUND0 ", "50 s left"},
        {"Done", ""},
    };
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(withTimeLeft(TransferClock::forSend(image), {}));
}

} // namespace
