// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentZone.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// An SFZ file: plain text of headers (<control>, <global>, <master>, <group>, <region>) and
// opcodes (name=value). A region takes the opcodes of the <global>, <master> and <group> above it
// and overrides them with its own. Comments are "//" to the end of the line and "/* ... */".
// A value runs to the next opcode, header or line end, so that a sample path may hold spaces.
struct SfzRegion {
    std::map<std::string, std::string> opcodes; // inherited ones included
};

struct SfzFile {
    std::string defaultPath;              // <control> default_path
    std::vector<SfzRegion> regions;
    std::vector<std::string> unknown;     // opcodes and headers not read, in order of appearance
};

// Parses the text; never fails (what it does not understand is listed in `unknown`).
SfzFile parseSfz(const std::string& text);

// An SFZ note: a MIDI number 0-127 or a note name as SFZ writes it (c4 = 60, c#4, db4, C-1), in
// either case. None for anything else.
std::optional<int> sfzKey(const std::string& value);

// The SFZ file at path as an instrument: one zone per region with a sample, its WAV (or any audio
// file libsndfile reads) read whole, paths taken relative to the SFZ file's folder and
// default_path, "\" read as "/". Carries lokey/hikey/key, pitch_keycenter (60 by default;
// "sample" takes the file's own root key), tune and transpose, volume, pitch_keytrack 0 (the same
// pitch on every key), loop_mode, loop_start and
// loop_end (the file's own loop when the SFZ names none), hivel (to choose among layers). The
// unknown opcodes are listed in one note. Throws std::runtime_error when the SFZ or a sample
// cannot be read, or when no region names a sample.
Instrument sfzInstrument(const std::string& path);
// The same from the SFZ text, its samples found beside `path`.
Instrument sfzInstrument(const std::string& path, const std::string& text);
