// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSupport.h"

#include "CommandTable.h"
#include "Console.h"
#include "TabrelVersion.h"

#include <iostream>

// Prints to standard error and returns 2 instead of exiting, so a caller can end with `return
// usageError(...)`; status 1 is left for a command that failed or was cancelled.
int usageError(const std::string& usageLine)
{
    std::cerr << "usage: " << usageLine << '\n';
    return 2;
}

int main(int argc, char** argv)
{
    const ConsoleSession console(argc, argv);
    const std::vector<std::string>& arguments = console.arguments();
    if (arguments.empty()) {
        std::cerr << programUsage();
        return 2;
    }
    const std::string& command = arguments[0];
    // Help that was asked for goes to standard output with status 0, unlike the usage text for a
    // missing command above.
    if (command == "--help" || command == "-h") {
        std::cout << programHelp();
        return 0;
    }
    if (command == "--version") {
        std::cout << "tabrel-cli " << TABREL_VERSION << '\n';
        return 0;
    }
    const CommandSpec* found = findCommand(command);
    if (found == nullptr) {
        std::cerr << "tabrel-cli: unknown command '" << terminalSafe(command) << "'\n" << programUsage();
        return 2;
    }
    // The command's own name is left out: `send DISK 1` passes on `DISK` and `1`.
    ParsedCommand parsed = parseCommandLine(*found, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (parsed.kind == ParsedCommand::Kind::help) {
        std::cout << commandHelp(*found);
        return 0;
    }
    if (parsed.kind == ParsedCommand::Kind::usageError)
        return usageError(usageLine(*found));
    try {
        // `parsed.line` is read only here, after the help and usage-error kinds have returned; the
        // command's result becomes the exit status.
        return found->run(*parsed.line);
    } catch (const std::exception& e) {
        // Messages carry names from the instrument and from files: no control sequences reach the terminal.
        std::cerr << terminalMessage(e.what()) << '\n';
        return 1;
    }
}
