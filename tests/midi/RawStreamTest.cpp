// SPDX-License-Identifier: GPL-3.0-or-later
// The raw byte-stream backend over a pseudo-terminal pair, the emulator on the master side.
#include "Dss1Emulator.h"
#include "Dss1Protocol.h"
#include "EmulatorFixture.h"
#include "EmulatorStreamBridge.h"
#include "MidiIoDevice.h"
#include "PseudoTerminal.h"
#include "RawStreamDriver.h"
#include "RawStreamPorts.h"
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

// Runs the raw byte-stream driver over pseudo-terminals, pipes and ordinary files, and tries the
// serial-line functions directly. In a full exchange the protocol talks through MidiIoDevice to
// the slave end, while EmulatorStreamBridge connects the master end to the emulator. Ports are
// opened by path, and the drivers that open them are given a folder that does not exist, so the
// machine's own MIDI devices play no part. Tests that need a pseudo-terminal are skipped where the
// system has none.
TEST(RawStream, ReceivesAndSendsThroughAPseudoTerminalDespiteNoise)
{
    PseudoTerminal pty;
    if (pty.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    Dss1Emulator emulator;
    EmulatorFaults noise;
    noise.realTimeNoise = true;
    emulator.setFaults(noise);
    // Declared after pty, so it is destroyed before the master it was given is closed.
    EmulatorStreamBridge bridge(emulator, pty.master());

    MidiDrivers drivers;
    drivers.add(std::make_unique<RawStreamDriver>("/nonexistent"));
    MidiIoDevice device(drivers);
    device.open(pty.slavePath(), pty.slavePath()); // not listed: opened as a path
    // Started only after the open has made the line raw. A fresh pseudo-terminal echoes, and would
    // hand the emulator its own replies as input.
    bridge.start();
    Dss1Protocol protocol{&device, 0};
    ASSERT_TRUE(protocol.identify());

    SystemImage received;
    ASSERT_TRUE(received.receive(protocol, {}));
    expectSameImage(received, emulator.system());

    // Differs from what the emulator held until now, so receiving it back proves that the send
    // replaced the old contents.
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
    // Closing the master hangs up the slave that the device still holds open.
    pty.closeMaster();
    Transaction t;
    t.request = {0xF0, 0x42, 0x40, 0xF7};
    t.reply.assign(20, 0);
    std::string error;
    // Until the hang-up has been noticed, an attempt may fail in some other way, so only the
    // expected text ends the loop early. The pauses add up to at most 40 x 10 ms = 0.4 s.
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
    // Reads the mode from the master, so the test need not open the slave a second time. Only echo
    // and line editing are compared.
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
    // Remembered before the device opens, to be compared while it is open.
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
    // Leaving the block destroyed the device, and closing it must restore the mode found before.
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

// The listing reads a device folder that the test makes: no device of the machine is looked at,
// and nothing listed is opened.
TEST(RawStream, ListsRawMidiDevicesThenTheSerialPortsThatExist)
{
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("tabrel-rawmidi-" + std::to_string(::getpid()));
    fs::create_directories(dir / "snd");
    fs::create_directories(dir / "serial" / "by-id");
    for (const char* name : {"midiC1D0", "midiC0D10", "midiC0D2", "pcmC0D0p", "controlC0", "midiC0D0x"})
        std::ofstream(dir / "snd" / name).put('\0');
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyUSB", "ttyUSB1x", "tty0"})
        std::ofstream(dir / name).put('\0');
    fs::create_symlink("../../ttyUSB2", dir / "serial" / "by-id" / "usb-FTDI_MIDI_A1-if00-port0");
    fs::create_symlink("../../ttyACM0", dir / "serial" / "by-id" / "usb-Arduino_Uno_75-if00");
    fs::create_symlink("../../ttyUSB7", dir / "serial" / "by-id" / "usb-Unplugged_B2-if00-port0"); // gone
    RawStreamDriver driver(dir.string());
    const std::vector<std::string> expected = {
        (dir / "snd" / "midiC0D2").string(), (dir / "snd" / "midiC0D10").string(), (dir / "snd" / "midiC1D0").string(),
        (dir / "ttyACM0").string(), (dir / "ttyUSB2").string(), (dir / "ttyUSB10").string(),
        (dir / "serial" / "by-id" / "usb-Arduino_Uno_75-if00").string(),
        (dir / "serial" / "by-id" / "usb-FTDI_MIDI_A1-if00-port0").string()};
    EXPECT_EQ(driver.inputNames(), expected);
    EXPECT_EQ(driver.outputNames(), expected);
    EXPECT_TRUE(RawStreamDriver((dir / "none").string()).devices().empty());
    fs::remove_all(dir);
}

// A listed serial port opens as its path does: by position through the drivers, here a
// pseudo-terminal linked into the test's device folder under a serial port's name.
TEST(RawStream, AListedSerialPortOpensAsItsPathDoes)
{
    namespace fs = std::filesystem;
    PseudoTerminal pty;
    if (pty.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    const auto dir = fs::temp_directory_path() / ("tabrel-serial-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::create_symlink(pty.slavePath(), dir / "ttyUSB0");
    Dss1Emulator emulator;
    EmulatorStreamBridge bridge(emulator, pty.master());
    {
        MidiDrivers drivers;
        drivers.add(std::make_unique<RawStreamDriver>(dir.string()));
        ASSERT_EQ(midiInputNames(drivers), std::vector<std::string>{(dir / "ttyUSB0").string()});
        MidiIoDevice device(drivers);
        device.open((dir / "ttyUSB0").string(), (dir / "ttyUSB0").string());
        bridge.start();
        Dss1Protocol protocol{&device, 0};
        EXPECT_TRUE(protocol.identify());
    }
    bridge.stop();
    fs::remove_all(dir);
}

// The line's settings go back only once its bytes have left: on a serial port the closing bytes
// of the last message would otherwise leave at the speed the port had before. A pseudo-terminal
// stands in for the port (passed off as a serial one) and the terminal calls are recorded in
// their order; the device closes its input first, which shares the line with its output.
TEST(RawStream, LineIsDrainedBeforeItsSettingsArePutBack)
{
    PseudoTerminal pty;
    if (pty.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    const TerminalCalls& real = systemTerminalCalls();
    std::vector<std::string> log;
    TerminalCalls calls = real;
    calls.setAttributes = [&](int fd, int when, const termios* mode) {
        log.push_back((mode->c_lflag & ICANON) != 0 ? "mode put back" : "raw mode");
        return real.setAttributes(fd, when, mode);
    };
    calls.drain = [&](int fd) {
        log.push_back("drain");
        return real.drain(fd);
    };
    calls.write = [&](int fd, const void* data, std::size_t size) {
        log.push_back("write");
        return real.write(fd, data, size);
    };
    calls.isSerialPort = [](int) { return true; };
    calls.setMidiBaudRate = [&](int) {
        log.push_back("31250 baud");
        return true;
    };
    const std::uint8_t message[] = {0xF0, 0x42, 0x30, 0x0B, 0x11, 0x00, 0xF7};
    {
        RawStreamOutput output(pty.slavePath(), calls);
        ASSERT_TRUE(output.send(message, sizeof message));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"raw mode", "31250 baud", "write", "drain", "mode put back"}));

    log.clear();
    {
        auto input = std::make_unique<RawStreamInput>(pty.slavePath(), calls);
        auto output = std::make_unique<RawStreamOutput>(pty.slavePath(), calls);
        ASSERT_TRUE(output->send(message, sizeof message));
        input.reset();
        output.reset();
    }
    // The output found the line in the input's raw mode and leaves it as the input put it back.
    EXPECT_EQ(log, (std::vector<std::string>{"raw mode", "31250 baud", "raw mode", "31250 baud", "write", "drain",
                                             "mode put back", "drain"}));
    termios mode{};
    ASSERT_EQ(::tcgetattr(pty.master(), &mode), 0);
    EXPECT_NE(mode.c_lflag & ICANON, tcflag_t{0});
}

TEST(RawStream, APathThatCannotBeOpenedSaysWhyOnASecondLine)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tabrel-rawopen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "in").string(), file = (dir / "file").string();
    // A named pipe is accepted as input, so the cases that use it get as far as opening the
    // output.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(file) << "x";
    const std::string outOfRange = "Error when opening MIDI Input: The specified device identifier is out of range.\n";
    // The first line of an error gives the kind of failure, the second the path with the system's
    // own reason. A missing path counts as an identifier out of range, while a path leading
    // through a regular file is an unknown error. A name without a slash is not tried as a path
    // and gets a single line.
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
            // Reached only if the open did not throw, which is wrong for each of these cases.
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
    // Both are tried as input and output at once, the way a user would name a single port.
    for (const auto& path : {file, dir}) {
        MidiIoDevice device(drivers);
        try {
            device.open(path.string(), path.string());
            // If the open did succeed, this request would go into the file, and the comparison at
            // the end would show the damage.
            Dss1Protocol protocol{&device, 0};
            protocol.identify();
            ADD_FAILURE() << "opened " << path << " as a MIDI stream";
        } catch (const std::runtime_error& e) {
            // The message has to contain the path, so the user can see which name was mistyped.
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
    // Read back after both attempts, so a change made by either one is found.
    std::ifstream in(file);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "precious");
    std::filesystem::remove_all(dir);
}

} // namespace
