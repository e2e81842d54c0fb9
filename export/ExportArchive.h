#pragma once

#include "System.h"

#include <functional>
#include <string>

// progress: (status text, step done, steps in all); may be empty.
using ExportProgress = std::function<void(const std::string&, int, int)>;

// Each writes the ZIP archive at zipPath (exactly that path; no extension added here) and returns
// the number of entries written; 0 means there was nothing to pack and no archive was written.
// Throws std::runtime_error with a clear message on any failure; a failed export leaves no partial
// file at zipPath and no temporary directory.
//
// Wave: "LoopInfo.txt", then one WAV file per sound of every multisound, in order.
int exportWaveArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress = {});
// Soundfont: one SoundFont 2 file per multisound, in order.
int exportSoundFontArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress = {});
