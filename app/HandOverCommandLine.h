// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The command line that a later start on Windows hands to the running Tabrel goes over as one
// string, quoted as Windows quotes a command line: a double-click or "Open with" gives the file
// in double quotes ("C:\My Disks\songs.dssdsk"), and the later start adds its working folder to
// relative paths before handing them over (the running instance's folder is another).

// The words of a Windows command line, split as CommandLineToArgvW splits them: spaces and tabs
// part words outside double quotes, the quotes themselves are dropped, 2n backslashes before a
// quote stand for n backslashes and 2n+1 for n and a literal quote; other backslashes are kept
// (they separate a path's folders).
std::vector<std::string> windowsCommandLineWords(const std::string& commandLine);

// The words as one command line that windowsCommandLineWords splits back into them.
std::string windowsCommandLine(const std::vector<std::string>& words);
