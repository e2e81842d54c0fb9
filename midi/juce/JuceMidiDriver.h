// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

// The operating system's MIDI ports, through JUCE (ALSA sequencer ports on Linux). Kept free of
// JUCE headers so that only this backend's own source compiles them.
class JuceMidiDriver : public MidiDriver {
public:
    JuceMidiDriver();

    std::vector<std::string> inputNames() override;
    std::vector<std::string> outputNames() override;
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) override;
};
