// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

// How far up the spectrum a sound reaches, so that it can be stored at the lowest sampling rate
// that keeps it: the highest frequency whose power, averaged over the whole sound (Hann windows of
// 4096 frames, half overlapping), comes within 60 dB of the strongest. 0 for silence.
double bandwidthHz(std::span<const float> mono, int rate);

// The lowest of the DSS-1's rates that keeps `hz` below 90 % of its half (the converter's band
// and a margin), and never one above the lowest that is at least `fileRate` (a file holds nothing
// above half its own rate); 48000 when none keeps it.
int lowestRateKeeping(double hz, int fileRate);
