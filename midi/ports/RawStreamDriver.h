// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <string>
#include <vector>

// Raw MIDI byte streams: every ALSA rawmidi device (/dev/snd/midiC*D*) is listed, in card and
// device order, and any name beginning with "/" is opened as a byte-stream path whether listed
// or not.
class RawStreamDriver : public MidiDriver {
public:
    explicit RawStreamDriver(std::string deviceDirectory = "/dev/snd");

    std::vector<std::string> inputNames() override { return devices(); }
    std::vector<std::string> outputNames() override { return devices(); }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) override;
    std::unique_ptr<MidiInputConnection> openUnlistedInput(const std::string& name) override;
    std::unique_ptr<MidiOutputConnection> openUnlistedOutput(const std::string& name) override;

    std::vector<std::string> devices() const;

private:
    std::string directory_;
};
