// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// What Tabrel answers by itself when its command line asks (--help, -h, --version): the text for
// standard output, after which it exits with status 0 without opening a window, so that it
// answers on machines without a display too. Anything else (a file to open): std::nullopt.
// `arguments` are the command line's words after the program's name.
std::optional<std::string> commandLineAnswer(const std::vector<std::string>& arguments);
