// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli copy-multisound, remove-multisound, copy-program and assign: Systems composed from
// what a Disk holds, within the DSS-1's limits, DISK saved safely.
#include "CliSupport.h"
#include "Commands.h"
#include "DiskOperation.h"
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
    const Disk& disk() const { return session.disk(); }
    unsigned system(const std::string& argument) const { return resolveSystemIndex(session.disk(), argument); }
    // Applies the operation and saves when it changed something.
    int apply(const DiskOperation& operation)
    {
        session.apply(operation);
        session.saveIfModified();
        return 0;
    }

private:
    DiskSession session;
};

} // namespace

int runCopyMultisound(const CommandArgs& args)
{
    const auto& a = args.positional();
    DiskChange change(a[0], "copy the multisound there.");
    return change.apply(DiskOperation::copyMultisound(change.disk(), change.system(a[1]), change.system(a[2]), a[3]));
}

int runRemoveMultisound(const CommandArgs& args)
{
    const auto& a = args.positional();
    DiskChange change(a[0], "remove the multisound there.");
    return change.apply(DiskOperation::removeMultisound(change.disk(), change.system(a[1]), a[2]));
}

int runCopyProgram(const CommandArgs& args)
{
    const auto& a = args.positional();
    const auto p = programArgument(a[2]);
    const auto q = programArgument(a[4]);
    if (!p || !q)
        return args.usageError();
    DiskChange change(a[0], "copy the program there.");
    return change.apply(DiskOperation::copyProgram(change.disk(), change.system(a[1]), *p, change.system(a[3]), *q));
}

int runAssign(const CommandArgs& args)
{
    Oscillators oscillators = Oscillators::Both;
    for (const auto& value : args.values("--osc")) {
        if (value == "1")
            oscillators = Oscillators::One;
        else if (value == "2")
            oscillators = Oscillators::Two;
        else if (value == "both")
            oscillators = Oscillators::Both;
        else
            return args.usageError();
    }
    const auto& a = args.positional();
    const auto p = programArgument(a[2]);
    if (!p)
        return args.usageError();
    DiskChange change(a[0], "assign the multisound there.");
    return change.apply(DiskOperation::assignMultisound(change.disk(), change.system(a[1]), *p, a[3], oscillators));
}
