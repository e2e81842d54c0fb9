// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <string>
#include <vector>

// Raw MIDI byte streams: every ALSA rawmidi device (snd/midiC*D*) is listed, in card and device
// order, then every serial port that exists (ttyACM*, ttyUSB* in number order, then the stable
// names in serial/by-id whose device is there), all under the device folder; any name beginning
// with "/" is opened as a byte-stream path whether listed or not. Listing reads the folders only:
// no device is opened until one is chosen.
class RawStreamDriver : public MidiDriver {
public:
    explicit RawStreamDriver(std::string deviceRoot = "/dev");

    std::vector<std::string> inputNames() override { return devices(); }
    std::vector<std::string> outputNames() override { return devices(); }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) override;
    std::unique_ptr<MidiInputConnection> openUnlistedInput(const std::string& name) override;
    std::unique_ptr<MidiOutputConnection> openUnlistedOutput(const std::string& name) override;

    std::vector<std::string> devices() const;

private:
    std::string root_;
};
