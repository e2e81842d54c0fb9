// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <string>

// The settings store: a JUCE properties file with four string keys.
namespace SettingsKeys {
inline constexpr const char* midiInDevice = "midiindevice";
inline constexpr const char* midiOutDevice = "midioutdevice";
inline constexpr const char* midiChannel = "midichannel";
inline constexpr const char* lastDirectory = "lastdirectory";
// The Disk files opened or saved last, newest first, one full path a line (at most kMaxRecentFiles).
inline constexpr const char* recentFiles = "recentfiles";
// The System windows' audio output: the audio device manager's XML state, on one line, or
// noAudioOutput when the user chose "None" (absent: the system's default output).
inline constexpr const char* audioDevice = "audiodevice";
inline constexpr const char* noAudioOutput = "none";
// MIDI Setup's choices for every Send: "1" to read the System back and compare it afterwards, and
// to receive what the DSS-1 holds into the Disk first (absent or "0": not).
inline constexpr const char* verifyAfterSend = "verifyaftersend";
inline constexpr const char* backupBeforeSend = "backupbeforesend";
// Where the System window was last left: "x y width height" in desktop coordinates, frame included.
inline constexpr const char* systemWindow = "systemwindow";
} // namespace SettingsKeys

inline constexpr int kMaxRecentFiles = 8;
juce::StringArray recentFileList(const juce::PropertySet& settings);
// Puts path first (once), keeping at most kMaxRecentFiles.
void rememberRecentFile(juce::PropertySet& settings, const juce::String& path);

// The options the settings file is made with (application and folder "Tabrel", suffix "config", XML,
// per user, case-sensitive keys, saved 3000 ms after the last change).
juce::PropertiesFile::Options tabrelPropertiesOptions();

// Where the settings file lives. On Linux the desktop convention: $XDG_CONFIG_HOME/Tabrel/Tabrel.config
// when XDG_CONFIG_HOME holds an absolute path, else ~/.config/Tabrel/Tabrel.config. Elsewhere the
// framework's place for the options (Windows: the user's application data folder, Tabrel\Tabrel.config).
juce::File defaultSettingsFile(const juce::PropertiesFile::Options& options);

// The four defaults: the device names "", the channel "1" and, for "lastdirectory", the working
// directory at this moment followed by a path separator.
void fillDefaultSettings(juce::PropertySet& defaults);

// A string setting as UTF-8 (empty when absent).
std::string settingString(const juce::PropertySet& settings, const char* key);

// "midichannel" as a number by the C atol rule: leading blanks, an optional sign and the leading
// decimal digits; text that does not start with a digit reads as 0.
long settingMidiChannel(const juce::PropertySet& settings);
