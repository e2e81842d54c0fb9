// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>

namespace {

constexpr std::size_t kHelpWidth = 100;

// Words of `text` filled into lines of kHelpWidth, each begun with `indent` spaces; the first line
// starts after `used` columns already taken (a name), or on a line of its own when they are too many.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t used)
{
    // column is the width already filled on the current line, and lineEmpty says whether the next
    // word needs the indent or a single space before it.
    std::string out;
    std::size_t column = used;
    if (used > indent) {
        out += '\n';
        column = 0;
    }
    // Reading by words folds line ends and runs of spaces in the text into single breaks.
    std::istringstream words(text);
    std::string word;
    bool lineEmpty = true;
    while (words >> word) {
        // With 95 columns filled, a word of four letters ends exactly at 100 and stays, while one
        // of five moves down. The first word of a line is not tested, so a word longer than the
        // width stands on a line of its own instead of being cut.
        if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
            out += '\n';
            column = 0;
            lineEmpty = true;
        }
        if (lineEmpty) {
            // After a name that took 10 columns, an indent of 24 adds 14 spaces; after a line end
            // it adds all 24. The comparison keeps the unsigned subtraction from wrapping.
            out += std::string(indent > column ? indent - column : 0, ' ');
            column = std::max(column, indent);
        } else {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + '\n';
}

} // namespace

// Keeps at least one space between name and help. At column 24 a name of 21 characters makes a
// head of 23 and the help follows after one space; with 22 the head is 24, so 25 is passed on and
// wrapped starts a new line.
std::string helpEntry(const std::string& name, const std::string& help, std::size_t column)
{
    const std::string head = "  " + name;
    return head + wrapped(help, column, head.size() + 1 > column ? head.size() + 1 : head.size());
}

// Only the address of spec is kept, so the spec must outlive this object and its copies; entries
// of the command table do.
CommandLine::CommandLine(const CommandSpec& spec, std::vector<std::string> raw) : spec_(&spec), raw_(std::move(raw)) {}

std::size_t CommandLine::count(const std::string& option) const
{
    return static_cast<std::size_t>(
        std::count_if(given_.begin(), given_.end(), [&](const auto& given) { return given.first == option; }));
}

std::vector<std::string> CommandLine::values(const std::string& option) const
{
    std::vector<std::string> found;
    for (const auto& [name, value] : given_)
        if (name == option)
            found.push_back(value);
    return found;
}

// Searches from the back, so the last of several values wins. A flag that was given returns an
// empty string, not none.
std::optional<std::string> CommandLine::value(const std::string& option) const
{
    for (auto it = given_.rbegin(); it != given_.rend(); ++it)
        if (it->first == option)
            return it->second;
    return std::nullopt;
}

// The returned 2 lets a command's run function print the usage and hand back its status in one
// statement.
int CommandLine::usageError() const
{
    std::cerr << "usage: " << usageLine(*spec_) << '\n';
    return 2;
}

std::string usageLine(const CommandSpec& spec)
{
    std::string line = std::string("tabrel-cli ") + spec.name;
    for (const auto& argument : spec.arguments)
        line += std::string(" ") + argument.name + (argument.many ? "..." : "");
    // Options marked alternative are left out because the alternative form, added after " | ",
    // shows them. A flag reads [--yes], an option with a value [--osc 1|2|both] and a repeating
    // one [--fault NAME]...
    for (const auto& option : spec.options) {
        if (option.alternative)
            continue;
        line += std::string(" [") + option.name + (*option.value ? std::string(" ") + option.value : "") + "]"
                + (option.repeats ? "..." : "");
    }
    if (spec.alternative)
        line += std::string(" | ") + spec.alternative;
    return line;
}

std::string commandHelp(const CommandSpec& spec)
{
    std::string text = "usage: " + usageLine(spec) + "\n\n" + wrapped(spec.summary, 0, 0);
    if (!spec.arguments.empty()) {
        text += "\nArguments:\n";
        for (const auto& argument : spec.arguments)
            text += helpEntry(std::string(argument.name) + (argument.many ? "..." : ""), argument.help);
    }
    // Printed even for a command without options, since -h is listed under it for every command.
    text += "\nOptions:\n";
    for (const auto& option : spec.options)
        text += helpEntry(std::string(option.name) + (*option.value ? std::string(" ") + option.value : ""), option.help);
    text += helpEntry("-h, --help", "Print this help and do nothing else.");
    if (spec.moreHelp)
        text += std::string("\n") + spec.moreHelp();
    return text;
}

// Builds a CLI11 parser from the table's entry; friend of CommandLine to fill it in.
struct CommandLineParser {
    static ParsedCommand parse(const CommandSpec& spec, const std::vector<std::string>& args)
    {
        CLI::App app(spec.summary, spec.name);
        app.set_help_flag("-h,--help");
        // On Windows CLI11 would otherwise take a word that begins with "/" for an option.
        app.allow_windows_style_options(false);
        std::vector<std::string> positional;
        // Any number of positional words is let through here; the count is checked against the
        // spec after parsing, so --help works without the required arguments.
        app.add_option("arguments", positional)->expected(0, -1);
        std::vector<std::pair<const CommandOption*, CLI::Option*>> options;
        for (const auto& option : spec.options) {
            CLI::Option* added = *option.value ? app.add_option(option.name) : app.add_flag(option.name);
            // Keeps every occurrence, so that a repeated option reaches the count below and the
            // spec's once flag decides whether it is an error.
            added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            options.emplace_back(&option, added);
        }
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        try {
            // CallForHelp derives from ParseError in CLI11, so its handler has to come first, or a
            // request for help would end as a usage error.
            app.parse(reversed);
        } catch (const CLI::CallForHelp&) {
            return {ParsedCommand::Kind::help, std::nullopt};
        } catch (const CLI::ParseError&) {
            return {ParsedCommand::Kind::usageError, std::nullopt};
        }
        CommandLine line(spec, args);
        line.positional_ = positional;
        // Each option's values in the order given; no command depends on the order between two
        // different options.
        for (const auto& [option, parsed] : options) {
            if (option->once && parsed->count() > 1)
                return {ParsedCommand::Kind::usageError, std::nullopt};
            // A value name in the spec makes the option carry its values; a flag is recorded once
            // per occurrence with an empty value, which is what count() relies on.
            if (*option->value) {
                for (const auto& value : parsed->results())
                    line.given_.emplace_back(option->name, value);
            } else {
                for (std::size_t i = 0; i < parsed->count(); ++i)
                    line.given_.emplace_back(option->name, "");
            }
        }
        // One argument marked many lifts the upper limit. import-wav lists four arguments, the
        // last of them many, so it takes four or more; import-sf2 lists three with a minimum of 1,
        // so it takes one to three.
        const std::size_t most = std::any_of(spec.arguments.begin(), spec.arguments.end(), [](const auto& a) { return a.many; })
                                     ? SIZE_MAX
                                     : spec.arguments.size();
        const std::size_t fewest = spec.fewestArguments.value_or(spec.arguments.size());
        if (positional.size() < fewest || positional.size() > most)
            return {ParsedCommand::Kind::usageError, std::nullopt};
        return {ParsedCommand::Kind::run, std::move(line)};
    }
};

ParsedCommand parseCommandLine(const CommandSpec& spec, const std::vector<std::string>& args)
{
    return CommandLineParser::parse(spec, args);
}
