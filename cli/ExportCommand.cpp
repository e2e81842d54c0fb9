// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportCommand.h"

#include "ExportLog.h"
#include "ProgressBar.h"

#include <iostream>
#include <stdexcept>

// The shared body of the export commands: it loads the Disk, turns the SYSTEM argument into a row
// and lets the session write the archive, while the callers choose only the format and the note
// for an empty export.
int runExportCommand(const CommandArgs& command, ExportFormat format, const std::string& whenEmpty)
{
    const std::vector<std::string>& args = command.positional();
    // The packer's diagnostics would reach the console; failures come back as exceptions instead.
    setDiagnosticLogEnabled(false);
    DiskSession session;
    session.open(args[0]);
    printLoadWarnings(session.loadReport());
    const unsigned row = resolveSystemIndex(session.disk(), args[1]);
    ExportResult result;
    {
        // Lives only as long as the export, which sees its flag through the progress callback.
        const CancelOnInterrupt interrupt;
        result = session.exportRow(row, format, args[2], exportProgress(terminalProgress(interrupt.flag())));
    }
    if (result.entries == 0 && !whenEmpty.empty()) {
        std::string text = whenEmpty;
        // Only the first "%s" is replaced; a note without one is printed unchanged.
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, escapedName(session.disk().systems[row].name));
        // Goes ahead of the export's own warnings.
        result.warnings.insert(result.warnings.begin(), text);
    }
    for (const auto& warning : result.warnings)
        std::cerr << "warning: " << terminalSafe(warning) << "\n";
    return 0;
}
