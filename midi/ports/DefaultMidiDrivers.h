#pragma once

#include "Dss1Emulator.h"
#include "MidiDrivers.h"

#include <memory>

// The MIDI backends in device order: the operating system's ports (when JUCE is built and
// includeSystemPorts is set), raw byte streams (POSIX systems only), then "DSS-1 Emulator" last,
// around the given emulator.
std::unique_ptr<MidiDrivers> makeDefaultMidiDrivers(std::shared_ptr<Dss1Emulator> emulator = std::make_shared<Dss1Emulator>(),
                                                    bool includeSystemPorts = true);
