// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The command line and the console as the commands see them, alike on every system: the
// arguments in UTF-8, output in UTF-8 and with the same line ends as on Linux, and narrow paths
// read as UTF-8 wherever Boost.Filesystem converts them (the desktop app's own locale set-up).
// On Windows that takes work: the C runtime hands main its arguments in the ANSI code page, a
// console shows bytes in its own code page, and a text stream writes CR LF for every line end.
class ConsoleSession {
public:
    ConsoleSession(int argc, char** argv);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // The arguments after the program's name.
    const std::vector<std::string>& arguments() const { return arguments_; }

private:
    std::vector<std::string> arguments_;
    unsigned int savedOutputCodePage_ = 0;
};
