// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a program as a user's shell would, without a shell: its arguments go to it unchanged, its
// standard input is empty, and its standard output and error are captured (files, so neither is a
// terminal). The same call on POSIX systems and on Windows.

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    int status = -1; // the exit status; -1 when the program could not be run or did not exit
    std::string out;
    std::string err;
};

using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentChanges& environment = {});

// The words of a command line written for a POSIX shell with blanks between words and single
// quotes around those that hold blanks or quote marks ('it'\''s' is it's); nothing is expanded.
std::vector<std::string> shellWords(const std::string& line);

// The variable that names the folder of the user's settings: XDG_CONFIG_HOME on Linux, APPDATA
// on Windows. Both hold the folder "Tabrel" with "Tabrel.config" in it.
// The variable that names the folder of the user's data (the built-in emulator's memory):
// XDG_DATA_HOME on Linux; on Windows the same APPDATA, so give the settings folder last.
#ifdef _WIN32
inline constexpr const char* kSettingsFolderVariable = "APPDATA";
inline constexpr const char* kDataFolderVariable = "APPDATA";
#else
inline constexpr const char* kSettingsFolderVariable = "XDG_CONFIG_HOME";
inline constexpr const char* kDataFolderVariable = "XDG_DATA_HOME";
#endif
