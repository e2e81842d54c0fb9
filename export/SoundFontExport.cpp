// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportArchive.h"

#include "ExportPacking.h"
#include "SafeFileNames.h"

#include <ostream>

namespace fs = boost::filesystem;

// Writes one SoundFont per multisound into a temporary directory, then has packExport put them
// into the archive. If an exception passes on the way, the directory's destructor removes what was
// written.
ExportResult exportSoundFontArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress)
{
    if (image.multisounds.empty())
        return {};

    const int count = static_cast<int>(image.multisounds.size());
    // Writing and packing count one step each per multisound: 3 multisounds make 6 steps, and
    // packing index 1 reports 4 steps done.
    const int steps = 2 * count;
    int done = 0;
    const auto report = [&](const std::string& text) {
        if (progress)
            progress(text, done, steps);
    };

    TempDirectory directory(zipPath);
    UniqueFileNames names;
    std::vector<fs::path> files;
    for (const auto& multisound : image.multisounds) {
        const std::string fileName = multisoundFileName(names, multisound->name(), ".sf2");
        report("Writing " + fileName);
        files.push_back(directory.writeFile(fileName, [&](std::ostream& out) { multisound->writeSoundFont(out); }));
        ++done;
    }

    ExportResult result = packExport(directory, files, files, zipPath, [&](std::size_t index, const std::string& entry) {
        done = count + static_cast<int>(index);
        report("Packing " + entry);
    });
    done = steps;
    report("Done");
    return result;
}
