// tabrel-cli copy-multisound, remove-multisound, copy-program and assign: Systems composed from
// what a Disk holds, within the DSS-1's limits, DISK saved safely.
#include "CliSupport.h"
#include "Commands.h"
#include "DiskChange.h"
#include "DiskComposition.h"

#include <cctype>
#include <iostream>

namespace {

// The positional arguments when there are exactly `count` and no option is left over.
std::optional<CommandArgs> positionals(const CommandArgs& args, std::size_t count)
{
    for (const auto& arg : args)
        if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-')
            return std::nullopt;
    if (args.size() != count)
        return std::nullopt;
    return args;
}

const char* const kCopyMultisoundUsage = "tabrel-cli copy-multisound DISK FROM TO NAME";
const char* const kRemoveMultisoundUsage = "tabrel-cli remove-multisound DISK SYSTEM NAME";
const char* const kCopyProgramUsage = "tabrel-cli copy-program DISK FROM P TO Q";
const char* const kAssignUsage = "tabrel-cli assign DISK SYSTEM P MULTISOUND [--osc 1|2|both]";

} // namespace

int runCopyMultisound(const CommandArgs& args)
{
    if (asksForHelp(args))
        return printCommandHelp(kCopyMultisoundUsage,
                                "Adds the multisound NAME of the System FROM to the multisound list of the System TO;\n"
                                "the Disk keeps one copy of its samples. TO must keep within the DSS-1's memory.\n");
    const auto a = positionals(args, 4);
    if (!a)
        return usageError(kCopyMultisoundUsage);
    auto disk = openDiskToChange((*a)[0], false);
    copyMultisound(*disk, resolveSystemIndex(*disk, (*a)[1]), resolveSystemIndex(*disk, (*a)[2]), (*a)[3]);
    saveChangedDisk(*disk, (*a)[0]);
    return 0;
}

int runRemoveMultisound(const CommandArgs& args)
{
    if (asksForHelp(args))
        return printCommandHelp(kRemoveMultisoundUsage,
                                "Takes the multisound NAME out of the System's multisound list; refused while a program\n"
                                "of the System plays it. The Disk drops its samples when no System lists it any more.\n");
    const auto a = positionals(args, 3);
    if (!a)
        return usageError(kRemoveMultisoundUsage);
    auto disk = openDiskToChange((*a)[0], false);
    removeMultisound(*disk, resolveSystemIndex(*disk, (*a)[1]), (*a)[2]);
    saveChangedDisk(*disk, (*a)[0]);
    return 0;
}

int runCopyProgram(const CommandArgs& args)
{
    if (asksForHelp(args))
        return printCommandHelp(kCopyProgramUsage,
                                "Copies program P (1-32) of the System FROM, name and parameters, to program Q of the\n"
                                "System TO. The multisounds it plays join TO's list when TO lacks them.\n");
    const auto a = positionals(args, 5);
    const auto p = a ? programArgument((*a)[2]) : std::nullopt;
    const auto q = a ? programArgument((*a)[4]) : std::nullopt;
    if (!p || !q)
        return usageError(kCopyProgramUsage);
    auto disk = openDiskToChange((*a)[0], false);
    copyProgram(*disk, resolveSystemIndex(*disk, (*a)[1]), *p, resolveSystemIndex(*disk, (*a)[3]), *q);
    saveChangedDisk(*disk, (*a)[0]);
    return 0;
}

int runAssign(const CommandArgs& args)
{
    if (asksForHelp(args))
        return printCommandHelp(kAssignUsage,
                                "Program P (1-32) of the System plays MULTISOUND on oscillator 1, 2 or both (the\n"
                                "default). A multisound of the Disk that the System does not list joins its list.\n");
    CommandArgs rest;
    Oscillators oscillators = Oscillators::Both;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--osc") {
            rest.push_back(args[i]);
            continue;
        }
        const std::string value = i + 1 < args.size() ? args[++i] : "";
        if (value == "1")
            oscillators = Oscillators::One;
        else if (value == "2")
            oscillators = Oscillators::Two;
        else if (value == "both")
            oscillators = Oscillators::Both;
        else
            return usageError(kAssignUsage);
    }
    const auto a = positionals(rest, 4);
    const auto p = a ? programArgument((*a)[2]) : std::nullopt;
    if (!p)
        return usageError(kAssignUsage);
    auto disk = openDiskToChange((*a)[0], false);
    assignMultisound(*disk, resolveSystemIndex(*disk, (*a)[1]), *p, (*a)[3], oscillators);
    saveChangedDisk(*disk, (*a)[0]);
    return 0;
}
