// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class SerialPort;

// Serial MIDI adapters on Windows: a name "COM1" ... "COM256" (in any case, or as \\.\COMn) is
// opened as a serial port at MIDI's 31250 baud, 8 data bits, no parity, one stop bit, no flow
// control. Ports are not listed (most serial ports are no MIDI adapter), as a byte-stream path is
// not on Linux. A port opens once: the input and the output of one port share it.
class SerialPortDriver : public MidiDriver {
public:
    SerialPortDriver();
    ~SerialPortDriver() override;

    std::vector<std::string> inputNames() override { return {}; }
    std::vector<std::string> outputNames() override { return {}; }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t) override;
    std::unique_ptr<MidiInputConnection> openUnlistedInput(const std::string& name) override;
    std::unique_ptr<MidiOutputConnection> openUnlistedOutput(const std::string& name) override;

    // "COM3" for the names this driver opens, "" for any other.
    static std::string portName(const std::string& name);

private:
    std::shared_ptr<SerialPort> port(const std::string& name); // throws MidiOpenError

    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<SerialPort>> open_;
};
