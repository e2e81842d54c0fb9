// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

// A complete mono 16-bit linear-PCM RIFF/WAVE file of these samples at this rate: the 44-byte
// header and the samples, nothing else (what every WAV Tabrel writes looks like).
void writeMonoWav16(std::ostream& out, const std::vector<std::int16_t>& samples, std::uint32_t rate);
// The same chunks (RIFF header, format, data), with the RIFF size leaving room for bytesAfterData
// more: chunks the caller writes after the samples (a sampler's "smpl" chunk).
void writeMonoWav16Chunks(std::ostream& out, const std::vector<std::int16_t>& samples, std::uint32_t rate,
                          std::uint32_t bytesAfterData);
