// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <functional>
#include <string>
#include <vector>

// progress: (status text, step done, steps in all); may be empty.
using ExportProgress = std::function<void(const std::string&, int, int)>;

// What an export did: the number of entries written (0: there was nothing to pack and no archive
// was written), and what went wrong after the archive was in place (a temporary file or folder
// that could not be deleted), for the user to see.
struct ExportResult {
    int entries = 0;
    std::vector<std::string> warnings;
};

// Each writes the ZIP archive at zipPath (exactly that path; no extension added here) through the
// safe-output service. Throws std::runtime_error with a clear message on any failure ("Could not
// write the ZIP file PATH: REASON" when the archive could not be written); a failed export leaves
// no partial file at zipPath and no temporary directory.
//
// Wave: "LoopInfo.txt", then one WAV file per sound of every multisound, in order.
ExportResult exportWaveArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress = {});
// Soundfont: one SoundFont 2 file per multisound, in order.
ExportResult exportSoundFontArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress = {});
