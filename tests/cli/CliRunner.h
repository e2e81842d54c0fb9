// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the built tabrel-cli as a user would, capturing its exit status and both outputs.
#include "FileFixtures.h"
#include "RunProgram.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using CliRun = ProgramRun;

inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string textOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline CliRun runCli(const std::vector<std::string>& args)
{
    return runProgram(TABREL_CLI, args);
}
