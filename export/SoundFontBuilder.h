// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Chunk.h"
#include "Multisound.h"
#include "SoundTuning.h"

#include <cstdint>
#include <memory>
#include <string>

// SoundFont 2 generator numbers used by the export.
namespace Generator {
constexpr std::uint16_t kSustainVolEnv = 37;
constexpr std::uint16_t kReleaseVolEnv = 38;
constexpr std::uint16_t kInstrument = 41;
constexpr std::uint16_t kKeyRange = 43;
constexpr std::uint16_t kInitialAttenuation = 48;
constexpr std::uint16_t kSampleID = 53;
constexpr std::uint16_t kSampleModes = 54;
constexpr std::uint16_t kScaleTuning = 56;
constexpr std::uint16_t kEndOper = 60;
} // namespace Generator

// The instrument's global zone: an 8-second release and full sustain level for every zone. A
// DSS-1 sound is played by the instrument's own envelopes, which the file cannot carry; without
// a release, SoundFont players cut a note 1 ms after its key is let go, which clicks on looped
// sounds and chops one-shot sounds played by short MIDI notes (drum parts). The two records must
// have a bag of their own: left at the head of the generators with no bag, FluidSynth 2.3 refuses
// the whole file ("IGEN chunk size mismatch").
constexpr std::uint16_t kGlobalReleaseVolEnv = 3600; // timecents: 2^(3600/1200) = 8 s
constexpr std::uint16_t kGlobalSustainVolEnv = 0;    // centibels of attenuation: full level

// "March 5, 2016".
std::string soundFontDate(int year, int month, int day);

// The ICOP text this build writes.
std::string soundFontCopyright();

// The whole SoundFont of one multisound; the date goes into ICRD.
std::unique_ptr<ChunkSFRoot> buildSoundFont(const Multisound& multisound, int year, int month, int day);
