// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

#include <juce_data_structures/juce_data_structures.h>

class MidiDrivers;

inline constexpr const char* kNoDevicesFound = "No devices found";

// The "MIDI Setup" dialog: the input and output device ("MidiIn", "MidiOut") and the DSS-1's channel
// ("MIDIChannel"). Ok stores the choices and writes the settings file at once; Cancel stores nothing.
void runMidiSetup(juce::PropertiesFile& settings, MidiDrivers& drivers, Dialogs& dialogs);
