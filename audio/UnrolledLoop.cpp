// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnrolledLoop.h"

#include <algorithm>

// Fixes the forward loop's bounds once at construction; monoSamples later appends the mirrored
// frames that fill exactly those bounds, so the two must change together.
UnrolledLoop::UnrolledLoop(std::unique_ptr<SoundSource> source) : inner(std::move(source))
{
    original = *inner->loop();
    const std::size_t s = original.start, e = original.end, length = e - s;
    if (original.kind == LoopKind::PingPong)
        forward = SourceLoop{s, e + (length > 2 ? length - 2 : 0)};
    else
        forward = SourceLoop{e, e + length};
    unrolledFrames = forward.end;
}

std::vector<float> UnrolledLoop::monoSamples(std::size_t count)
{
    const std::size_t s = original.start, e = original.end;
    std::vector<float> samples = inner->monoSamples(e);
    if (original.kind == LoopKind::PingPong) {
        // For [10, 14) this appends frames 12 and 11: both turning points are left out, so neither
        // sounds twice when the loop wraps.
        for (std::size_t i = e - 1; i > s + 1; --i)
            samples.push_back(samples[i - 1]);
    } else {
        for (std::size_t i = e; i > s; --i)
            samples.push_back(samples[i - 1]);
    }
    samples.resize(std::min(count, samples.size()));
    return samples;
}
