// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SerialPort;

// Serial MIDI adapters on Windows: a name "COM1" ... "COM256" (in any case, or as \\.\COMn) is
// opened as a serial port at MIDI's 31250 baud, 8 data bits, no parity, one stop bit, no flow
// control. The ports that exist are listed, in number order, beside the MIDI ports; a port opens
// by its listed name as by a name typed in. A port opens once: the input and the output of one
// port share it, and its last bytes have left the line before it is closed.
class SerialPortDriver : public MidiDriver {
public:
    // The COM port names that the system has ("COM3"), in any order; by default those in the
    // registry's HARDWARE\DEVICEMAP\SERIALCOMM, where every serial port driver enters its ports.
    using PortFinder = std::function<std::vector<std::string>()>;

    explicit SerialPortDriver(PortFinder findPorts = installedComPorts);
    ~SerialPortDriver() override;

    std::vector<std::string> inputNames() override { return ports(); }
    std::vector<std::string> outputNames() override { return ports(); }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) override;
    std::unique_ptr<MidiInputConnection> openUnlistedInput(const std::string& name) override;
    std::unique_ptr<MidiOutputConnection> openUnlistedOutput(const std::string& name) override;

    // "COM3" for the names this driver opens, "" for any other.
    static std::string portName(const std::string& name);

    // The ports found, as the names this driver opens, each once, in number order.
    std::vector<std::string> ports() const;

    static std::vector<std::string> installedComPorts();

private:
    PortFinder findPorts_;
    std::shared_ptr<SerialPort> port(const std::string& name); // throws MidiOpenError

    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<SerialPort>> open_;
};
