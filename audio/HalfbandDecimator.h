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
    // Takes n points and writes the outputs they complete (about n / 2; one for every second
    // point taken since the reset); returns their count. out may be in: each output is written
    // after the inputs it needs have been read.
    std::size_t process(const float* in, std::size_t n, float* out);

private:
    static constexpr std::size_t kHistory = 2 * kHalfLength; // points kept between calls
    static constexpr std::size_t kBlock = 256;                // points filtered at a time

    // The last kHistory points, oldest first, then the block being filtered: every window of
    // the filter lies side by side in it.
    std::array<float, kHistory + kBlock> line{};
    bool odd = false; // whether one point has been taken since the last output
};
