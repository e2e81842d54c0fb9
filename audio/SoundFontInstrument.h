// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentZone.h"
#include "SoundFontReader.h"

#include <cstddef>
#include <string>
#include <vector>

// A SoundFont preset as an instrument of zones: every instrument zone that one of the preset's
// zones plays, with the key range both give, the root key (the zone's overridingRootKey, else the
// sample's original pitch), the tuning (coarse and fine tune of both levels and the sample's pitch
// correction), the loop (the sample's loop moved by the zone's address offsets; sampleModes 1 and 3
// loop) and the attenuation of both levels. A stereo pair (a left and a right sample linked to each
// other, played by two zones on the same keys) becomes one zone of the two channels mixed, since a
// DSS-1 sound is mono; a warning says so.
Instrument soundFontInstrument(const SoundFont& font, std::size_t presetIndex);

// The preset that the user's text means: a preset number (the lowest bank's when several banks
// have it) or a name (exactly, else without regard to case). Throws std::runtime_error when none.
std::size_t findSoundFontPreset(const SoundFont& font, const std::string& text);

// The presets ordered by bank and number, as --list prints them (indices into font.presets).
std::vector<std::size_t> presetsInOrder(const SoundFont& font);
