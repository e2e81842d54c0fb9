// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerWav.h"

#include "LittleEndian.h"
#include "WavWriter.h"

#include <cmath>

// Writes a WAV file whose extra chunk tells a sampler the sound's pitch and loop. samplerPitch
// first expresses root key and detune as a note plus an upward fraction; the caller may then add a
// loop before writeSamplerWav stores it all.
SamplerData samplerPitch(int rootKey, double detuneCents)
{
    SamplerData data;
    data.unityNote = rootKey;
    // There is no note below 0, so at root key 0 an upward detune gives a fraction of 0.
    if (detuneCents > 0 && rootKey > 0) {
        data.unityNote = rootKey - 1;
        data.centsAboveUnity = 100.0 - detuneCents;
    } else {
        data.centsAboveUnity = std::max(0.0, -detuneCents);
    }
    return data;
}

void writeSamplerWav(std::ostream& out, const std::vector<std::int16_t>& samples, std::uint32_t rate,
                     const SamplerData& sampler)
{
    const std::uint32_t loops = sampler.loopStart ? 1 : 0;
    // Nine 32-bit fields, then six more for a loop: 36 or 60 bytes, without the 8 bytes of chunk
    // id and size.
    const std::uint32_t smplSize = 36 + 24 * loops;

    writeMonoWav16Chunks(out, samples, rate, 8 + smplSize);

    // The fraction of a semitone, 0x80000000 being half of one.
    const double fraction = std::round(sampler.centsAboveUnity / 100.0 * 4294967296.0);
    out.write("smpl", 4);
    littleEndian::put32(out, smplSize);
    littleEndian::put32(out, 0); // manufacturer
    littleEndian::put32(out, 0); // product
    littleEndian::put32(out, static_cast<std::uint32_t>(std::lround(1e9 / rate)));
    littleEndian::put32(out, static_cast<std::uint32_t>(sampler.unityNote));
    // A value just under 100 cents can round to 4294967296, which 32 bits cannot hold.
    littleEndian::put32(out, static_cast<std::uint32_t>(std::min(fraction, 4294967295.0)));
    littleEndian::put32(out, 0); // SMPTE format
    littleEndian::put32(out, 0); // SMPTE offset
    littleEndian::put32(out, loops);
    littleEndian::put32(out, 0); // sampler data
    if (sampler.loopStart) {
        littleEndian::put32(out, 0); // cue point id
        littleEndian::put32(out, 0); // forward
        littleEndian::put32(out, *sampler.loopStart);
        littleEndian::put32(out, sampler.loopLastFrame);
        littleEndian::put32(out, 0); // fraction
        littleEndian::put32(out, 0); // endlessly
    }
}
