// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the System window's tables show, as plain text made from the model: the programs with the
// multisounds their two oscillators play, the multisound list with its share of the memory, and
// the sounds of one multisound with their playing figures. No JUCE here, so tests read it as is.
#include "MemoryPlan.h"
#include "System.h"

#include <string>
#include <vector>

struct ProgramRow {
    std::string number; // "P01" ... "P32"
    std::string name;
    std::string oscillator1, oscillator2; // multisound names (program bytes 60 and 61)
};

struct MultisoundRow {
    std::string name;
    std::string words;  // "12000"
    std::string share;  // "4.6%"
};

struct SoundRow {
    std::string name;      // as the exports name it: "[STRINGS1]_C4"
    std::string keyRange;  // "C-1 - B2 (0-47)"
    std::string rootKey;   // "C4 (60)"
    std::string fineTune;  // "+25 cents"
    std::string level;     // "48 (-14.6 dB)"
    std::string rate;      // "32000 Hz"
    std::string words;     // "4000"
    std::string seconds;   // "0.125 s"
    std::string loopStart, loopLength;
    std::string keyFollow; // "on" / "off"
};

// A program's multisound number as the list's name; a number beyond the list says so.
std::string multisoundNameOf(const System& system, int number);

std::vector<ProgramRow> programRows(const System& system);
std::vector<MultisoundRow> multisoundRows(const MemoryPlan& plan);
std::vector<SoundRow> soundRows(const Multisound& multisound);

// The memory bar's caption: "40000 of 262144 words used (15.3%), 222144 free".
std::string memoryCaption(const MemoryPlan& plan);
