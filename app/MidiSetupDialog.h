// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

#include <juce_data_structures/juce_data_structures.h>

class MidiDrivers;

inline constexpr const char* kNoDevicesFound = "No devices found";
// What a device combo shows while nothing is stored for it.
inline constexpr const char* kNoneChosen = "none chosen";

// The "MIDI Setup" dialog: the input and output device ("MidiIn", "MidiOut"), the DSS-1's channel
// ("MIDIChannel"), and what every Send does besides ("VerifyAfterSend", "BackupBeforeSend"). "Test"
// ("MidiTest") asks the DSS-1 on the chosen ports who it is and offers to set the channel it answers
// on. Ok stores the choices and writes the settings file at once; Cancel stores nothing.
void runMidiSetup(juce::PropertiesFile& settings, MidiDrivers& drivers, Dialogs& dialogs);
