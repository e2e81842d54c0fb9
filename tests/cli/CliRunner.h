#pragma once

// Runs the built tabrel-cli as a user would, capturing its exit status and both outputs.
#include "FileFixtures.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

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
    static fixtures::TempDir capture;
    std::string command = shellQuoted(TABREL_CLI);
    for (const auto& arg : args)
        command += " " + shellQuoted(arg);
    command += " </dev/null >" + capture.file("out") + " 2>" + capture.file("err");
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, textOfFile(capture.file("out")), textOfFile(capture.file("err"))};
}
