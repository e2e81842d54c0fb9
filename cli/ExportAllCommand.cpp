// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli export-all DISK OUTDIR [--format wav|sf2|sfz]: every System of DISK as a ZIP archive
// of its own in OUTDIR, as the app's Export > All Systems... writes them.
#include "CliSupport.h"
#include "Commands.h"
#include "ExportAll.h"
#include "ExportLog.h"
#include "ProgressBar.h"

#include <iostream>


int runExportAll(const CommandArgs& args)
{
    const std::vector<std::string>& positional = args.positional();
    std::optional<ExportFormat> format;
    if (const auto value = args.value("--format")) {
        if (*value == "wav")
            format = ExportFormat::wave;
        else if (*value == "sf2")
            format = ExportFormat::soundFont;
        else if (*value == "sfz")
            format = ExportFormat::sfz;
        else
            return args.usageError();
    }
    // The packer's diagnostics would reach the console; failures come back as exceptions instead.
    setDiagnosticLogEnabled(false);
    DiskSession session;
    session.open(positional[0]);
    printLoadWarnings(session.loadReport());
    ExportAllResult result;
    {
        const CancelOnInterrupt interrupt;
        result = exportAllSystems(session, positional[1], format.value_or(ExportFormat::wave),
                                  exportProgress(terminalProgress(interrupt.flag())));
    }
    for (const auto& warning : result.warnings)
        std::cerr << "warning: " << terminalSafe(warning) << "\n";
    return 0;
}
