// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli copy-multisound, remove-multisound, copy-program and assign: Systems composed from
// what a Disk holds, within the DSS-1's limits, DISK saved safely.
#include "CliSupport.h"
#include "Commands.h"
#include "DiskComposition.h"
#include "DiskSession.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// A program number argument 1-32 as a position 0-31, or none.
std::optional<unsigned> programArgument(const std::string& text)
{
    if (text.empty() || text.size() > 2
        || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const int number = std::stoi(text);
    if (number < 1 || number > 32)
        return std::nullopt;
    return static_cast<unsigned>(number - 1);
}

// Holds DISK's lock from load to save, so that two commands changing one Disk take turns; refuses
// a floppy system file, which is only read. Saved only when the change changed something.
class DiskChange {
public:
    // nextStep ends the refusal of a floppy file: "Convert it to a Disk file first and ...".
    DiskChange(const std::string& path, const std::string& nextStep)
    {
        openForChange(session, path, nextStep);
        printLoadWarnings(session.loadReport());
    }
    Disk& disk() { return session.disk(); }
    unsigned system(const std::string& argument) { return resolveSystemIndex(session.disk(), argument); }
    int save()
    {
        session.saveIfModified();
        return 0;
    }

private:
    DiskSession session;
};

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
    const auto a = positionals(args, 4);
    if (!a)
        return usageError(kCopyMultisoundUsage);
    DiskChange change((*a)[0], "copy the multisound there.");
    copyMultisound(change.disk(), change.system((*a)[1]), change.system((*a)[2]), (*a)[3]);
    return change.save();
}

int runRemoveMultisound(const CommandArgs& args)
{
    const auto a = positionals(args, 3);
    if (!a)
        return usageError(kRemoveMultisoundUsage);
    DiskChange change((*a)[0], "remove the multisound there.");
    removeMultisound(change.disk(), change.system((*a)[1]), (*a)[2]);
    return change.save();
}

int runCopyProgram(const CommandArgs& args)
{
    const auto a = positionals(args, 5);
    const auto p = a ? programArgument((*a)[2]) : std::nullopt;
    const auto q = a ? programArgument((*a)[4]) : std::nullopt;
    if (!p || !q)
        return usageError(kCopyProgramUsage);
    DiskChange change((*a)[0], "copy the program there.");
    copyProgram(change.disk(), change.system((*a)[1]), *p, change.system((*a)[3]), *q);
    return change.save();
}

int runAssign(const CommandArgs& args)
{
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
    DiskChange change((*a)[0], "assign the multisound there.");
    assignMultisound(change.disk(), change.system((*a)[1]), *p, (*a)[3], oscillators);
    return change.save();
}
