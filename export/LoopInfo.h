// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"

#include <string>

// LoopInfo.txt, the loop points that WAV files do not carry. Every line ends with CR LF.
std::string loopInfoHeader();
// One sound's block: its (file) name, its loop start and loop length in words, an empty line.
std::string loopInfoBlock(const std::string& soundName, const Sound& sound);
