// SPDX-License-Identifier: GPL-3.0-or-later
// The parser of a command's arguments, on a command of the test's own: what it accepts, what asks
// for help, what is a usage error, and the usage and help made from the command's entry.
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Gives the entry a handler of the type it needs; the tests here stop at parsing and printing, so
// it is not called.
int neverRun(const CommandLine&)
{
    return 0;
}

// The entry is filled by position, so the bare flags matter. The true after FILE and after --fault
// lets them repeat, shown as "..." in the usage. The second flag of --json forbids giving it
// twice; the third of --list moves it out of the main form into the other one, "demo FILE --list".
// The 1 is the fewest arguments a run needs, though the table names two.
const CommandSpec kCommand{"demo", neverRun, "Does what a demo does.",
                           {{"DISK", "The Disk."}, {"FILE", "A file.", true}},
                           {{"--rate", "auto|48000", "The rate."},
                            {"--json", "", "JSON.", false, true},
                            {"--fault", "NAME", "A fault.", true},
                            {"--loop", "", "Loops."},
                            {"--list", "", "Lists.", false, false, true}},
                           1,
                           "demo FILE --list"};

TEST(CommandLine, ParsesTheTablesOptionsAndTellsHelpFromUsageErrors)
{
    using Kind = ParsedCommand::Kind;
    // -h wins over an unknown option before it, but not where an option still awaits its value:
    // "--rate --help" takes --help as the rate, so the parser does not hold values against
    // "auto|48000".
    const struct {
        const char* name;
        std::vector<std::string> args;
        Kind kind;
        std::vector<std::string> positional = {};
    } cases[] = {
        {"options between arguments", {"d", "--rate", "auto", "f1", "--loop", "f2"}, Kind::run, {"d", "f1", "f2"}},
        {"the fewest arguments", {"f", "--list"}, Kind::run, {"f"}},
        {"no argument", {"--loop"}, Kind::usageError},
        {"an unknown option", {"d", "f", "--loud"}, Kind::usageError},
        {"an unknown short option", {"d", "f", "-x"}, Kind::usageError},
        {"an option without its value", {"d", "f", "--rate"}, Kind::usageError},
        {"a flag given twice that may be given once", {"d", "f", "--json", "--json"}, Kind::usageError},
        {"help", {"d", "--help"}, Kind::help},
        {"-h", {"-h"}, Kind::help},
        {"help after an unknown option", {"d", "--loud", "-h"}, Kind::help},
        {"help as an option's value", {"d", "f", "--rate", "--help"}, Kind::run, {"d", "f"}},
        {"help after =", {"d", "f", "--fault=-h"}, Kind::run, {"d", "f"}},
        {"after --, help and options are arguments", {"d", "--", "-h", "--loop"}, Kind::run, {"d", "-h", "--loop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedCommand parsed = parseCommandLine(kCommand, c.args);
        EXPECT_EQ(parsed.kind, c.kind);
        // A wrong kind is already reported above; the guard keeps line from being read for a parse
        // that did not run.
        if (parsed.kind == Kind::run && c.kind == Kind::run) {
            EXPECT_EQ(parsed.line->positional(), c.positional);
            // raw keeps what positional drops: the options, their values and the "--" itself.
            EXPECT_EQ(parsed.line->raw(), c.args);
        }
    }
}

TEST(CommandLine, KeepsEveryValueInOrderAndTheLastCounts)
{
    // --fault takes its value from the next argument or after =, and a separate "b=2" is not
    // split. --rate may come twice although its usage shows no "...".
    const ParsedCommand parsed =
        parseCommandLine(kCommand, {"d", "--fault", "b=2", "f", "--rate", "auto", "--fault=a", "--rate", "48000", "--loop"});
    ASSERT_EQ(parsed.kind, ParsedCommand::Kind::run);
    const CommandLine& line = *parsed.line;
    EXPECT_EQ(line.values("--fault"), (std::vector<std::string>{"b=2", "a"}));
    EXPECT_EQ(line.value("--rate"), "48000");
    EXPECT_EQ(line.count("--loop"), 1u);
    EXPECT_FALSE(line.has("--json"));
    // An option that was not given has no value at all, which differs from an empty one.
    EXPECT_EQ(line.value("--json"), std::nullopt);
}

TEST(CommandLine, UsageAndHelpComeFromTheEntry)
{
    EXPECT_EQ(usageLine(kCommand),
              "tabrel-cli demo DISK FILE... [--rate auto|48000] [--json] [--fault NAME]... [--loop] | demo FILE --list");
    const std::string help = commandHelp(kCommand);
    EXPECT_TRUE(help.starts_with("usage: " + usageLine(kCommand) + "\n\nDoes what a demo does.\n")) << help;
    // The newline and two spaces tie a match to the start of an entry. -h, --help is listed
    // although the table has no such option.
    for (const char* entry : {"\n  DISK ", "\n  FILE... ", "\n  --rate auto|48000 ", "\n  --list ", "\n  -h, --help "})
        EXPECT_NE(help.find(entry), std::string::npos) << entry << "\n" << help;
    // A name too wide for its column puts its text on the next line, which stays within 100 columns.
    const std::string wide = helpEntry("--a-very-long-option NAME", std::string(30, 'x') + " " + std::string(70, 'y'), 10);
    // The text starts at column 10. Both words on one line would need 10 + 30 + 1 + 70 = 111
    // columns, so the second gets a line of its own, 80 wide.
    EXPECT_EQ(wide, "  --a-very-long-option NAME\n          " + std::string(30, 'x') + "\n          " + std::string(70, 'y') + "\n");
}

} // namespace
