// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportAll.h"

#include "SafeFileNames.h"
#include "ShownText.h"
#include "Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

// Packs the Systems of a session's Disk into one folder, an archive at a time, with every name
// settled before the first archive is written. The names come from one pass over the Disk, so the
// name at an index belongs to the System at that row, and the export loop relies on that order. An
// exception from an export leaves the loop at once, and the lists gathered so far are lost with
// it.
std::vector<std::string> exportAllNames(const Disk& disk)
{
    UniqueFileNames names;
    std::vector<std::string> result;
    for (const System& system : disk.systems)
        result.push_back(names.claim(safeFileName(system.name), ".zip") + ".zip");
    return result;
}

ExportAllResult exportAllSystems(DiskSession& session, const std::string& folder, ExportFormat format,
                                 const ExportProgress& progress)
{
    const Disk& disk = session.disk();
    std::error_code error;
    const std::filesystem::path native = utf8Path(folder);
    std::filesystem::create_directories(native, error);
    // A folder that exists already is no error; the second test catches a path that is there but
    // is no folder.
    if (error || !std::filesystem::is_directory(native))
        throw std::runtime_error("Unable to make the folder " + shownName(folder) + ": "
                                 + (error ? error.message() : std::string("a file of that name is in the way")) + ".");

    ExportAllResult result;
    const std::vector<std::string> names = exportAllNames(disk);
    const int count = static_cast<int>(disk.systems.size());
    constexpr int kStepsPerSystem = 1000;
    for (int row = 0; row < count; ++row) {
        const std::string path = pathUtf8(native / utf8Path(names[static_cast<std::size_t>(row)]));
        // Stays empty when the caller passed no progress. Otherwise it captures row by reference
        // and must not be called after this turn of the loop.
        ExportProgress step;
        if (progress)
            step = [&](const std::string& text, int done, int total) {
                // Widened before multiplying, so that a large done cannot overflow int; a total of
                // 0 counts as no progress. With three Systems, step 5 of 10 in row 1 gives 500,
                // shown as 1500 of 3000.
                const int within = total > 0 ? static_cast<int>(static_cast<long long>(done) * kStepsPerSystem / total) : 0;
                // Only the last System's last step finishes the run's bar.
                const int at = row * kStepsPerSystem + std::min(within, kStepsPerSystem - (row + 1 < count ? 1 : 0));
                progress(text, at, count * kStepsPerSystem);
            };
        ExportResult one = session.exportRow(static_cast<unsigned>(row), format, path, step);
        if (one.entries == 0)
            result.warnings.push_back("The System " + shownName(disk.systems[static_cast<std::size_t>(row)].name)
                                      + " holds no multisounds: no archive was written for it.");
        else
            result.written.push_back(path);
        for (auto& warning : one.warnings)
            result.warnings.push_back(std::move(warning));
    }
    if (progress && count == 0)
        progress("", 1, 1);
    return result;
}
