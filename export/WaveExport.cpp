// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportArchive.h"

#include "ExportPacking.h"
#include "LoopInfo.h"
#include "SafeFileNames.h"

#include <ostream>

namespace fs = boost::filesystem;

namespace {
// Exports the sounds of a system image as WAV files plus one text file of loop data, packed into a
// ZIP archive. Each sound is extracted, given a unique name and written to a temporary directory
// while its loop text is collected under that same name. The text file is written after the last
// sound, and packExport then builds the archive from the files on disk.
const char* const kLoopInfoName = "LoopInfo.txt";
} // namespace

ExportResult exportWaveArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress)
{
    int soundTotal = 0;
    for (const auto& multisound : image.multisounds)
        soundTotal += multisound->soundCount();
    // One step per WAV file written and one per archive entry packed.
    const int steps = soundTotal + soundTotal + 1;
    // Shared by reference with report and the packing callback. With 3 sounds steps is 7: writing
    // reports 0 to 2, packing 3 to 6, and the final report 7.
    int done = 0;
    const auto report = [&](const std::string& text) {
        if (progress)
            progress(text, done, steps);
    };

    TempDirectory directory(zipPath);
    UniqueFileNames names;
    names.reserve(kLoopInfoName);
    std::string loopInfo = loopInfoHeader();
    std::vector<fs::path> waveFiles;
    for (const auto& multisound : image.multisounds) {
        for (int i = 0; i < multisound->soundCount(); ++i) {
            const Sound sound = multisound->extractSound(static_cast<std::uint8_t>(i));
            // Two sounds of one multisound with the same root key share a name: each keeps its own file.
            const std::string name = names.claim(safeFileName(sound.name), ".wav");
            report("Writing " + name + ".wav");
            waveFiles.push_back(directory.writeFile(name + ".wav", [&](std::ostream& out) { sound.writeWav(out); }));
            loopInfo += loopInfoBlock(name, sound);
            ++done;
        }
    }
    const fs::path loopInfoFile = directory.writeFile(kLoopInfoName, [&](std::ostream& out) { out << loopInfo; });

    // The loop text comes first in the archive but last in the deletion order.
    std::vector<fs::path> entries{loopInfoFile};
    entries.insert(entries.end(), waveFiles.begin(), waveFiles.end());
    std::vector<fs::path> deletionOrder = waveFiles;
    deletionOrder.push_back(loopInfoFile);
    ExportResult result = packExport(directory, entries, deletionOrder, zipPath, [&](std::size_t index, const std::string& entry) {
        // Set from the index, not counted up: entry 0 is the loop text and continues where the WAV
        // files stopped.
        done = soundTotal + static_cast<int>(index);
        report("Packing " + entry);
    });
    done = steps;
    report("Done");
    return result;
}
