// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator on the master side of a real pseudo-terminal pair, as the raw byte-stream MIDI backend meets it.
#include "EmulatorStreamBridge.h"
#include "EmulatorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pty pair whose slave is in raw mode, closed by its owner.
struct PtyPair {
    int master = -1;
    int slave = -1;
    std::string slavePath;

    PtyPair()
    {
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        slavePath = ttyname(slave);
    }
    ~PtyPair()
    {
        closeSlave();
        ::close(master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void closeSlave()
    {
        if (slave >= 0)
            ::close(slave);
        slave = -1;
    }
};

void writeAll(int fd, const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

// Reads until `count` bytes have come or `timeout` has passed.
Bytes readSome(int fd, std::size_t count, std::chrono::milliseconds timeout)
{
    Bytes bytes;
    const auto deadline = Clock::now() + timeout;
    while (bytes.size() < count && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (::poll(&p, 1, static_cast<int>(std::max<long>(1, left))) <= 0)
            continue;
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

const Bytes kIdentity{0xF0, 0x42, 0x40, 0xF7};

TEST(EmulatorBridge, AnswersOverAPseudoTerminal)
{
    PtyPair pty;
    Dss1Emulator emulator(3);
    Dss1Emulator reference(3);
    EmulatorStreamBridge bridge(emulator, pty.master);
    bridge.start();
    EXPECT_TRUE(bridge.running());

    const Bytes dump = pcmDump(3, 100, Bytes(4000, 0x2B));
    const Bytes request = concat(concat(kIdentity, dump), pcmRequest(3, 100, 2100));
    const Bytes expected = reference.receive(request);
    // In two writes that split a message, with real-time bytes inside it.
    writeAll(pty.slave, Bytes(request.begin(), request.begin() + 1000));
    writeAll(pty.slave, Bytes{0xF8, 0xFE});
    writeAll(pty.slave, Bytes(request.begin() + 1000, request.end()));
    EXPECT_EQ(readSome(pty.slave, expected.size(), 5s), expected);

    // Real-time noise from the emulator reaches the far end as it was sent.
    emulator.setFaults({.realTimeNoise = true});
    writeAll(pty.slave, kIdentity);
    const Bytes noisy = readSome(pty.slave, 5 + 3, 5s);
    EXPECT_EQ(noisy, (Bytes{0xF8, 0xF0, 0x42, 0x33, 0x0B, 0xF7, 0xFE, 0xFA}));
}

TEST(EmulatorBridge, KeepsServingWhenTheFarEndClosesAndReopens)
{
    PtyPair pty;
    Dss1Emulator emulator;
    EmulatorStreamBridge bridge(emulator, pty.master);
    bridge.start();
    pty.closeSlave();
    std::this_thread::sleep_for(60ms); // the bridge meets the hang-up several times meanwhile

    const int slave = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw{};
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    writeAll(slave, kIdentity);
    EXPECT_EQ(readSome(slave, 5, 5s), (Bytes{0xF0, 0x42, 0x30, 0x0B, 0xF7}));
    ::close(slave);
}

TEST(EmulatorBridge, StopsPromptlyWhileTheFarEndDoesNotRead)
{
    PtyPair pty;
    Dss1Emulator emulator;
    {
        EmulatorStreamBridge bridge(emulator, pty.master);
        bridge.start();
        bridge.start(); // a second start is a no-op
        // An answer of half a megabyte that nobody reads fills the terminal's buffer.
        writeAll(pty.slave, pcmRequest(0, 0, 0x40000));
        std::this_thread::sleep_for(100ms);
        const auto begin = Clock::now();
        bridge.stop();
        EXPECT_FALSE(bridge.running());
        EXPECT_LT(Clock::now() - begin, 1s);
        bridge.stop(); // a second stop is a no-op

        bridge.start(); // and it can run again
        readSome(pty.slave, 2 * 0x40000 + 19, 200ms); // drain what the first run wrote
        writeAll(pty.slave, kIdentity);
        EXPECT_EQ(readSome(pty.slave, 5, 5s), (Bytes{0xF0, 0x42, 0x30, 0x0B, 0xF7}));
    } // the destructor stops it
    EXPECT_EQ(::fcntl(pty.master, F_GETFL) & O_NONBLOCK, 0) << "the descriptor's flags are restored";
}

// Slow by design (about 0.15 s): a throttled answer takes its wire time.
TEST(EmulatorBridge, ThrottledAnswersKeepToMidiSpeed)
{
    PtyPair pty;
    Dss1Emulator emulator;
    emulator.setThrottled(true);
    EmulatorStreamBridge bridge(emulator, pty.master);
    bridge.start();
    const Bytes request = pcmRequest(0, 0, 200); // 18 bytes in, 419 bytes out
    const auto begin = Clock::now();
    writeAll(pty.slave, request);
    const Bytes reply = readSome(pty.slave, 419, 5s);
    const auto elapsed = Clock::now() - begin;
    EXPECT_EQ(reply.size(), 419u);
    const auto wireTime = 320us * (18 + 419);
    EXPECT_GE(elapsed, wireTime - 1ms);
    EXPECT_LT(elapsed, wireTime + 200ms);
}

} // namespace
