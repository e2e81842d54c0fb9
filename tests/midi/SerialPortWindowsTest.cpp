// SPDX-License-Identifier: GPL-3.0-or-later
// Serial MIDI adapters on Windows, through the real port layer. The round trip needs a port whose
// far end echoes every byte: scripts/test-windows gives Wine a COM port on a pseudo-terminal with
// an echo behind it and names it in TABREL_TEST_SERIAL_ECHO_PORT.
#include "MidiDrivers.h"
#include "MidiIoDevice.h"
#include "SerialPortDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(SerialPortDriver, OpensOnlyComPortNames)
{
    const struct {
        const char* name;
        const char* port;
    } rows[] = {
        {"COM1", "COM1"}, {"com3", "COM3"}, {"\\\\.\\COM12", "COM12"}, {"COM256", "COM256"},
        {"COM0", ""},     {"COM257", ""},   {"COM01", ""},             {"COM", ""},
        {"COM1a", ""},    {"LPT1", ""},     {"DSS-1 Emulator", ""},    {"/dev/ttyS0", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SerialPortDriver::portName(row.name), row.port) << row.name;
}

// The ports come from a finder that the test gives (the system's are read from the registry):
// names that are no COM port are left out, each port is listed once, in number order, and a
// listed port opens as its typed name does.
TEST(SerialPortDriver, ListsThePortsFoundInNumberOrder)
{
    const std::vector<std::string> found = {"COM10", "COM3", "\\\\.\\COM3", "\\Device\\Serial0", "com199", "COM0"};
    const std::vector<std::string> listed = {"COM3", "COM10", "COM199"};
    SerialPortDriver driver([&] { return found; });
    EXPECT_EQ(driver.inputNames(), listed);
    EXPECT_EQ(driver.outputNames(), listed);

    MidiDrivers drivers;
    drivers.add(std::make_unique<SerialPortDriver>([&] { return found; }));
    MidiIoDevice device(drivers);
    try {
        device.open("COM199", "COM199"); // listed, but no such port on this machine
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error when opening MIDI Input: The specified device identifier is out of range.");
    }
}

TEST(SerialPortDriver, AMissingPortIsADeviceThatIsNotThere)
{
    MidiDrivers drivers;
    drivers.add(std::make_unique<SerialPortDriver>());
    MidiIoDevice device(drivers);
    try {
        device.open("COM199", "COM199");
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error when opening MIDI Input: The specified device identifier is out of range.");
    }
    EXPECT_FALSE(device.inputOpen());
}

TEST(SerialPortDriver, SysexGoesOutAndComesBackThroughOnePort)
{
    const char* port = std::getenv("TABREL_TEST_SERIAL_ECHO_PORT");
    if (port == nullptr || *port == '\0')
        GTEST_SKIP() << "no COM port with an echo behind it (TABREL_TEST_SERIAL_ECHO_PORT)";
    MidiDrivers drivers;
    drivers.add(std::make_unique<SerialPortDriver>());
    MidiIoDevice device(drivers);
    device.open(port, port); // the input and the output share the one port

    // A short request, then one as long as a PCM chunk of the DSS-1 (2000 words), bytes 7-bit clean.
    for (const std::size_t body : {1u, 4003u}) {
        Transaction t;
        t.request = {0xF0, 0x42};
        for (std::size_t i = 0; i < body; ++i)
            t.request.push_back(static_cast<std::uint8_t>((i * 37) & 0x7F));
        t.request.push_back(0xF7);
        t.reply.assign(t.request.size() + 16, 0);
        EXPECT_EQ(device.transact(t), static_cast<std::int32_t>(t.request.size())) << body;
        EXPECT_TRUE(std::equal(t.request.begin(), t.request.end(), t.reply.begin())) << body;
    }
}

} // namespace
