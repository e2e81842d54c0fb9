// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What a command takes, as the table of commands (CommandTable.cpp) describes it: the usage line,
// `COMMAND --help`, the top-level help and the shell completion are all made from it, and the
// parser accepts exactly it.

struct CommandArgument {
    const char* name; // "DISK"
    const char* help; // one sentence or more
    bool many = false; // FILE...: one or more
};

struct CommandOption {
    const char* name;  // "--rate"
    const char* value; // what the value is called in the usage ("auto|48000|..."), "" for a flag
    const char* help;
    bool repeats = false;    // may be given again and again ("--fault NAME..."), every value kept
    bool once = false;       // a second one is a usage error (otherwise the last one counts)
    bool alternative = false; // shown in the command's alternative usage only (import-sf2 --list)
};

class CommandLine;

struct CommandSpec {
    const char* name;
    int (*run)(const CommandLine&);
    const char* summary; // what the command does, a sentence or a paragraph
    std::vector<CommandArgument> arguments = {};
    std::vector<CommandOption> options = {};
    // The fewest positional arguments (all of them when not given): import-sf2 FILE --list.
    std::optional<std::size_t> fewestArguments = std::nullopt;
    const char* alternative = nullptr; // a second form of the usage: "import-sf2 FILE --list"
    const char* (*moreHelp)() = nullptr; // text that ends the command's help (emulate's faults)
};

// A command's arguments as the parser found them.
class CommandLine {
public:
    CommandLine(const CommandSpec& spec, std::vector<std::string> raw);

    const CommandSpec& spec() const { return *spec_; }
    // The arguments as they were typed, after the command word.
    const std::vector<std::string>& raw() const { return raw_; }
    // The arguments that are not options, in order.
    const std::vector<std::string>& positional() const { return positional_; }
    // How often the option was given; its values in order; its last value.
    std::size_t count(const std::string& option) const;
    bool has(const std::string& option) const { return count(option) != 0; }
    std::vector<std::string> values(const std::string& option) const;
    std::optional<std::string> value(const std::string& option) const;

    // "usage: " + the command's usage line on standard error; returns 2.
    int usageError() const;

private:
    friend struct CommandLineParser;
    const CommandSpec* spec_;
    std::vector<std::string> raw_;
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> given_; // option, value ("" for a flag)
};

// "tabrel-cli NAME ARGUMENTS [OPTIONS]" (with " | ALTERNATIVE" when there is one).
std::string usageLine(const CommandSpec& spec);
// "  NAME" and the help filled into the lines after column `column` (on the next line when NAME is
// wider), as the help lists arguments, options and commands.
std::string helpEntry(const std::string& name, const std::string& help, std::size_t column = 24);
// `COMMAND --help`: the usage line, what the command does, each argument and option.
std::string commandHelp(const CommandSpec& spec);

// The outcome of parsing a command's arguments.
struct ParsedCommand {
    enum class Kind { run, help, usageError } kind;
    std::optional<CommandLine> line; // for run
};
// Parses the arguments after the command word. A "--help" or "-h" that is not an option's value
// asks for help, wherever it stands; an unknown option, a missing value or a wrong count of
// arguments is a usage error. "--" ends the options: what follows is positional.
ParsedCommand parseCommandLine(const CommandSpec& spec, const std::vector<std::string>& args);
