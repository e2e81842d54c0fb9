// SPDX-License-Identifier: GPL-3.0-or-later
#include "Multisound.h"

#include "SoundTuning.h"

using namespace MultisoundLayout;

int Sound::sampleRate() const
{
    return sampleRateFromCode(record.size() > kFrequency ? record[kFrequency] : 0);
}

std::vector<std::int16_t> Sound::samples16() const
{
    std::vector<std::int16_t> samples(pcmData.size() / 2);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const int b0 = pcmData[2 * k];
        const int b1 = pcmData[2 * k + 1];
        // 12-bit offset binary; bits 0-1 of the first byte carry sub-sample bits the DSS-1 ignores.
        const int u = ((b1 & 0x7F) << 5) | ((b0 >> 2) & 0x1F);
        samples[k] = static_cast<std::int16_t>((u - 2048) * 16);
    }
    return samples;
}
