#pragma once

#include "MidiPortLayer.h"

#include <memory>
#include <vector>

// The "DSS-1 Emulator" that the app and tabrel-cli list after the system's MIDI devices, as the
// extra backend for makeDefaultMidiDrivers.
std::vector<std::unique_ptr<MidiDriver>> builtInEmulatorBackend();
