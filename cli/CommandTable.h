// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

// Every tabrel-cli command, in the order the usage lists them.
const std::vector<CommandSpec>& commandTable();
// The command of that name; nullptr when there is none.
const CommandSpec* findCommand(const std::string& name);

// "usage: tabrel-cli ..." with one line per command (and per alternative form), then the line of
// --help and --version.
std::string programUsage();
// `tabrel-cli --help`: a line on each command, then the usage.
std::string programHelp();
