// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <memory>
#include <string>
#include <vector>

// The "DSS-1 Emulator" that the app and tabrel-cli list after the system's MIDI devices, as the
// extra backend for makeDefaultMidiDrivers. It keeps its memory between runs in the file that
// builtInEmulatorMemoryPath names (made from the demo System when missing, so that deleting it
// restores the demo): loaded when its ports open, written after every change while they are.
// When a change could not be written, the backend's takeLoss says so (naming the file) once its
// ports have closed; the file then still holds what it held before.
std::vector<std::unique_ptr<MidiDriver>> builtInEmulatorBackend();
// The same with its memory in memoryPath; with an empty path it remembers nothing between runs.
std::vector<std::unique_ptr<MidiDriver>> builtInEmulatorBackend(const std::string& memoryPath);
