// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

// Halves a stream's sampling rate: a 31-tap half-band low-pass (Blackman-windowed sinc, some 70 dB
// of stop-band from 0.3 of the input rate) and every second point. Cascaded, it takes a sound far
// above its root down to a rate the band-limited converter handles at a fair cost. No allocation.
class HalfbandDecimator {
public:
    static constexpr int kHalfLength = 15; // taps each side of the centre
    static constexpr int kDelay = kHalfLength; // input points of delay

    void reset();
    // Takes one input point; every second call yields an output point (returns true).
    bool push(float x, float& out);
    // Takes n points and writes the outputs they complete (about n / 2); returns their count. out
    // may be in: each output is written after the inputs it needs have been read.
    std::size_t process(const float* in, std::size_t n, float* out);

private:
    void take(float x)
    {
        history[next] = x;
        history[next + kTaps] = x;
        next = next + 1 == kTaps ? 0 : next + 1;
        odd = !odd;
    }
    float output() const;

    static constexpr std::size_t kTaps = 2 * kHalfLength + 1;
    // Each point is written twice, kTaps apart, so that the last kTaps points always lie side
    // by side from `next`: no shifting per point.
    std::array<float, 2 * kTaps> history{};
    std::size_t next = 0;
    bool odd = false;
};
