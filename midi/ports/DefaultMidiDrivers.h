// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiDrivers.h"

#include <memory>
#include <vector>

// The MIDI backends in device order: the operating system's ports (when JUCE is built and
// includeSystemPorts is set), raw byte streams (POSIX systems only), then the backends handed in
// from above, in their order. The app and the command line hand in the built-in "DSS-1 Emulator",
// which thus comes last; the MIDI library itself knows nothing of it.
std::unique_ptr<MidiDrivers> makeDefaultMidiDrivers(std::vector<std::unique_ptr<MidiDriver>> extraBackends = {},
                                                    bool includeSystemPorts = true);
