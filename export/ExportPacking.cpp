// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportPacking.h"

#include "SafeOutput.h"
#include "ZipLibrary.h"

// Turns finished temporary files into the ZIP archive, then removes them. ZipLibrary writes into
// the SafeOutputFile, and an empty path is refused before either exists.
ExportResult packExport(TempDirectory& directory, const std::vector<boost::filesystem::path>& files,
                        const std::vector<boost::filesystem::path>& deletionOrder, const std::string& zipPath,
                        const std::function<void(std::size_t, const std::string&)>& entryStarted)
{
    if (zipPath.empty())
        throw std::runtime_error("No ZIP file was named.");
    SafeOutputFile archive(zipPath, "Could not write the ZIP file");
    ZipLibrary library;
    for (const auto& file : files)
        library.files.push_back(file.string());
    library.entryStarted = entryStarted;
    if (!library.CreateLibrary(archive))
        archive.fail(library.lastReason);
    // Has to come before cleanUp: a failure up to here still throws, while a failed deletion
    // afterwards is only a warning.
    archive.commit();

    ExportResult result;
    result.entries = static_cast<int>(files.size());
    result.warnings = directory.cleanUp(deletionOrder);
    return result;
}
