// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportCommand.h"

#include "CliSupport.h"
#include "ProgressBar.h"

#include <iostream>

namespace {

// Starts at index `from`, so that a list that has grown can be printed again without its earlier
// lines.
void printNotes(const std::vector<std::string>& notes, std::size_t from)
{
    for (std::size_t i = from; i < notes.size(); ++i)
        std::cerr << "warning: " << terminalSafe(notes[i]) << '\n';
}

} // namespace

int finishImport(DiskSession& session, AudioImport& import, const std::string& name, std::optional<int> rate)
{
    import.checkName(name);
    // Counted before the build, which may add notes: with 2 now and 3 afterwards, the second call
    // prints only index 2.
    const std::size_t printed = import.notes().size();
    printNotes(import.notes(), 0);
    const int chosen = import.rate(rate, name);
    Multisound multisound;
    {
        CancelOnInterrupt cancel;
        multisound = import.build(name, chosen, terminalProgress(cancel.flag()));
    }
    printNotes(import.notes(), printed); // found in the samples themselves
    // Reached only once the build has returned; if it throws, nothing is applied or saved.
    session.apply(import.add(session.disk(), multisound));
    session.saveIfModified();
    printMultisoundAdded(session.disk(), import.addedRow(session.disk()), name, import.soundCount(), chosen, multisound);
    return 0;
}
