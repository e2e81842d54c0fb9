// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

// The desktop app's MIDI settings, read from its settings file without the GUI framework: the
// framework's XML properties file Tabrel/Tabrel.config in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config, on Linux; %APPDATA% on Windows).
struct MidiSettings {
    std::string inputDevice;    // "midiindevice", default ""
    std::string outputDevice;   // "midioutdevice", default ""
    std::string channel = "1";  // "midichannel", default "1"
};

std::string settingsFilePath();
// The settings file's values; the defaults where the file or a key is missing.
MidiSettings readMidiSettings();

// The VALUE elements of a properties file: name -> val, character references decoded; no values
// when the text is not a well-formed properties file.
std::map<std::string, std::string> parsePropertiesXml(const std::string& text);
