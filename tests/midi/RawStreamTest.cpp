// SPDX-License-Identifier: GPL-3.0-or-later
// The raw byte-stream backend over a pseudo-terminal pair, the emulator on the master side.
#include "Dss1Emulator.h"
#include "Dss1Protocol.h"
#include "EmulatorFixture.h"
#include "EmulatorStreamBridge.h"
#include "MidiIoDevice.h"
#include "PseudoTerminal.h"
#include "RawStreamDriver.h"
#include "SerialLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

TEST(RawStream, ReceivesAndSendsThroughAPseudoTerminalDespiteNoise)
{
    PseudoTerminal pty;
    if (pty.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    Dss1Emulator emulator;
    EmulatorFaults noise;
    noise.realTimeNoise = true;
    emulator.setFaults(noise);
    EmulatorStreamBridge bridge(emulator, pty.master());

    MidiDrivers drivers;
    drivers.add(std::make_unique<RawStreamDriver>("/nonexistent"));
    MidiIoDevice device(drivers);
    device.open(pty.slavePath(), pty.slavePath()); // not listed: opened as a path
    bridge.start();
    Dss1Protocol protocol{&device, 0};
    ASSERT_TRUE(protocol.identify());

    SystemImage received;
    ASSERT_TRUE(received.receive(protocol, {}));
    expectSameImage(received, emulator.system());

    SystemImage changed = makeImage({2500, 30});
    ASSERT_TRUE(changed.send(protocol, {}));
    SystemImage back;
    ASSERT_TRUE(back.receive(protocol, {}));
    expectSameImage(back, changed);
    bridge.stop();
}

TEST(RawStream, StreamWhoseFarEndHasGoneIsRefusedAtOnce)
{
    PseudoTerminal pty;
    if (pty.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    MidiDrivers drivers;
    drivers.add(std::make_unique<RawStreamDriver>("/nonexistent"));
    MidiIoDevice device(drivers);
    device.open(pty.slavePath(), pty.slavePath());
    pty.closeMaster();
    Transaction t;
    t.request = {0xF0, 0x42, 0x40, 0xF7};
    t.reply.assign(20, 0);
    std::string error;
    for (int attempt = 0; attempt < 40 && error != "Error adding MIDI In buffer."; ++attempt) {
        ::usleep(10000); // the reader notices the hang-up on its own thread
        try {
            device.transact(t);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, "Error adding MIDI In buffer.");
}

TEST(RawStream, TerminalIsRawWhileOpenAndGetsItsModeBack)
{
    PseudoTerminal pty;
    if (pty.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    const auto lineMode = [&] {
        termios mode{};
        EXPECT_EQ(::tcgetattr(pty.master(), &mode), 0); // a pty pair shares the slave's mode
        return mode.c_lflag & (ECHO | ICANON);
    };
    ASSERT_EQ(lineMode(), tcflag_t{ECHO | ICANON}); // a fresh pseudo-terminal echoes and edits lines
    const auto speed = [&] {
        termios mode{};
        EXPECT_EQ(::tcgetattr(pty.master(), &mode), 0);
        return ::cfgetospeed(&mode);
    };
    const speed_t speedAsFound = speed();
    MidiDrivers drivers;
    drivers.add(std::make_unique<RawStreamDriver>("/nonexistent"));
    {
        MidiIoDevice device(drivers);
        device.open(pty.slavePath(), pty.slavePath());
        EXPECT_EQ(lineMode(), tcflag_t{0});
        termios mode{};
        ASSERT_EQ(::tcgetattr(pty.master(), &mode), 0);
        EXPECT_EQ(mode.c_oflag & OPOST, tcflag_t{0}); // no character translation either way
        EXPECT_EQ(mode.c_iflag & (ICRNL | IXON), tcflag_t{0});
        EXPECT_EQ(mode.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD}); // no modem lines to wait for
        EXPECT_EQ(speed(), speedAsFound); // not a serial port: its speed is left alone
    }
    EXPECT_EQ(lineMode(), tcflag_t{ECHO | ICANON});
}

// Serial ports are set to 31250 baud when opened; what tells them apart, and the setting itself,
// are tried on a pseudo-terminal (which takes any speed) and on files that are no terminal.
TEST(SerialLine, OnlySerialPortsAreSerialAndTheSpeedIsMidis)
{
    PseudoTerminal pty;
    if (pty.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    const int slave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const int devNull = ::open("/dev/null", O_RDONLY);
    EXPECT_FALSE(isSerialPort(slave));
    EXPECT_FALSE(isSerialPort(pty.master()));
    EXPECT_FALSE(isSerialPort(devNull));
    EXPECT_FALSE(setMidiBaudRate(devNull));
#ifdef __linux__
    EXPECT_EQ(lineBaudRate(slave), 38400u);
    ASSERT_TRUE(setMidiBaudRate(slave));
    EXPECT_EQ(lineBaudRate(slave), 31250u);
    EXPECT_EQ(lineBaudRate(pty.master()), 31250u); // one line for both ends
#endif
    ::close(devNull);
    ::close(slave);
}

TEST(RawStream, ListsRawMidiDevicesInCardAndDeviceOrder)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tabrel-rawmidi-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"midiC1D0", "midiC0D10", "midiC0D2", "pcmC0D0p", "controlC0", "midiC0D0x"})
        std::ofstream(dir / name).put('\0');
    RawStreamDriver driver(dir.string());
    const std::vector<std::string> expected = {(dir / "midiC0D2").string(), (dir / "midiC0D10").string(),
                                               (dir / "midiC1D0").string()};
    EXPECT_EQ(driver.inputNames(), expected);
    EXPECT_EQ(driver.outputNames(), expected);
    std::filesystem::remove_all(dir);
}

TEST(RawStream, APathThatCannotBeOpenedSaysWhyOnASecondLine)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tabrel-rawopen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "in").string(), file = (dir / "file").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(file) << "x";
    const std::string outOfRange = "Error when opening MIDI Input: The specified device identifier is out of range.\n";
    const struct {
        const char* name;
        std::string in, out, error;
    } cases[] = {
        {"missing input", "/nonexistent/midi", "/nonexistent/midi", outOfRange + "/nonexistent/midi: No such file or directory"},
        {"missing output", fifo, "/nonexistent/out", outOfRange + "/nonexistent/out: No such file or directory"},
        {"output below a file", fifo, file + "/out",
         "Error when opening MIDI Input: Unknown error.\n" + file + "/out: Not a directory"},
        {"a name without a device", "NotAPath", "NotAPath", "Midi Input device not found."},
    };
    MidiDrivers drivers;
    drivers.add(std::make_unique<RawStreamDriver>("/nonexistent"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiIoDevice device(drivers);
        try {
            device.open(c.in, c.out);
            ADD_FAILURE() << "opened " << c.in << " and " << c.out;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    std::filesystem::remove_all(dir);
}

// A mistyped port that names a user's file (or a folder) must never be written into: the DSS-1's
// requests would overwrite the file's first bytes. Only devices, pipes and sockets carry MIDI.
TEST(RawStream, RegularFileOrFolderIsNoStreamAndStaysUntouched)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tabrel-rawfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "songs.dssdsk";
    std::ofstream(file) << "precious";
    MidiDrivers drivers;
    drivers.add(std::make_unique<RawStreamDriver>("/nonexistent"));
    for (const auto& path : {file, dir}) {
        MidiIoDevice device(drivers);
        try {
            device.open(path.string(), path.string());
            Dss1Protocol protocol{&device, 0};
            protocol.identify();
            ADD_FAILURE() << "opened " << path << " as a MIDI stream";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
    std::ifstream in(file);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "precious");
    std::filesystem::remove_all(dir);
}

} // namespace
