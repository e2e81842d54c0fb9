// SPDX-License-Identifier: GPL-3.0-or-later
#include "Multisound.h"

#include "LittleEndian.h"
#include "WavWriter.h"

#include <ostream>

using namespace MultisoundLayout;

// Serialises 16-bit mono samples as a WAVE stream. Sound::writeWav hands its samples and rate to
// writeMonoWav16, which calls writeMonoWav16Chunks with no trailing bytes. Sizes are computed
// before the first write, so output runs strictly forward without seeking.
void Sound::writeWav(std::ostream& out) const
{
    writeMonoWav16(out, samples16(), static_cast<std::uint32_t>(sampleRate()));
}

void writeMonoWav16(std::ostream& out, const std::vector<std::int16_t>& samples, std::uint32_t rate)
{
    writeMonoWav16Chunks(out, samples, rate, 0);
}

void writeMonoWav16Chunks(std::ostream& out, const std::vector<std::int16_t>& samples, std::uint32_t rate,
                          std::uint32_t bytesAfterData)
{
    const auto dataSize = static_cast<std::uint32_t>(2 * samples.size());

    out.write("RIFF", 4);
    // The 36 counts 4 bytes of "WAVE", 24 of format chunk and 8 of data header: 100 samples with
    // nothing after them give 200 + 36 = 236.
    littleEndian::put32(out, dataSize + 36 + bytesAfterData);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    littleEndian::put32(out, 16);
    littleEndian::put16(out, 1); // linear PCM
    littleEndian::put16(out, 1); // mono
    littleEndian::put32(out, rate);
    littleEndian::put32(out, rate * 2);
    littleEndian::put16(out, 2);
    littleEndian::put16(out, 16);
    out.write("data", 4);
    littleEndian::put32(out, dataSize);
    littleEndian::putSamples16(out, samples);
}
