// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExportArchive.h"
#include "Multisound.h"

#include <string>
#include <vector>

// The SFZ export: for every multisound of the System, an SFZ file (its name as the SoundFont
// export names its file, with ".sfz") followed by one WAV file per sound (named as the Wave export
// names them, "=" made "_" as well), all at the top of the archive. Each region gives the sound's keys (lokey, hikey, as
// the SoundFont export splits the keyboard), pitch_keycenter, tune, volume, and while the
// multisound loops its loop (loop_start, loop_end); each WAV carries the same root key, tuning and
// loop in a "smpl" chunk, so that samplers that read only the WAV files find them too.
// Nothing to pack (no multisounds) writes no archive.
ExportResult exportSfzArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress = {});

// The SFZ text of the multisound, its regions naming the WAV files in `waveFiles` (one per sound).
std::string sfzText(const Multisound& multisound, const std::vector<std::string>& waveFiles);
