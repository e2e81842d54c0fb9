// SPDX-License-Identifier: GPL-3.0-or-later
// The halving filter works a block at a time: what it gives must not depend on how the points
// arrive, and must be the filter's convolution itself, every second point.
#include "HalfbandDecimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<float> noise(std::size_t n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = value(random);
    return x;
}

// All of x through one filter, in calls of the given sizes (cycled), the output written over the
// input as the renderer does.
std::vector<float> decimated(std::vector<float> x, const std::vector<std::size_t>& calls)
{
    HalfbandDecimator filter;
    filter.reset();
    std::size_t read = 0, written = 0;
    for (std::size_t c = 0; read < x.size(); ++c) {
        const std::size_t n = std::min(calls[c % calls.size()], x.size() - read);
        // Copied down first, as the renderer fills its buffer: out is in.
        std::vector<float> block(x.begin() + static_cast<std::ptrdiff_t>(read), x.begin() + static_cast<std::ptrdiff_t>(read + n));
        written += filter.process(block.data(), n, x.data() + written);
        // Outputs never run ahead of the inputs still to be read.
        EXPECT_LE(written, read + n);
        read += n;
    }
    x.resize(written);
    return x;
}

} // namespace

TEST(HalfbandDecimator, GivesEverySecondPointOfTheConvolutionHoweverThePointsArrive)
{
    const std::vector<float> x = noise(1500);
    // The impulse response, read back through the filter itself: a one at point 0.
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1.0f;
    HalfbandDecimator probe;
    probe.reset();
    std::vector<float> response(64);
    // Outputs follow points 1, 3, 5, ...: the odd taps h[1], h[3], ... and the centre show at
    // the outputs, the even ones (zero) are never seen; so the odd and even phases are probed.
    const std::size_t got = probe.process(impulse.data(), impulse.size(), response.data());
    ASSERT_EQ(got, 32u);
    std::vector<float> h(31, 0.0f);
    for (std::size_t m = 0; m < 15; ++m)
        h[2 * m + 1] = response[m];
    std::vector<float> shifted(64, 0.0f);
    shifted[1] = 1.0f;
    probe.reset();
    probe.process(shifted.data(), shifted.size(), response.data());
    for (std::size_t m = 0; m < 16; ++m)
        h[2 * m] = response[m];
    // A half-band filter: symmetric about its centre, zero at every even distance from it.
    EXPECT_NEAR(h[15], 0.5f, 0.01f);
    for (std::size_t k = 1; k <= 15; ++k) {
        EXPECT_FLOAT_EQ(h[15 - k], h[15 + k]) << k;
        if (k % 2 == 0) {
            EXPECT_EQ(h[15 + k], 0.0f) << k;
        }
    }
    // y[m] = sum over j of h[j] x[2m + 1 - j], points before the first being zero.
    std::vector<float> direct;
    for (std::size_t t = 1; t < x.size(); t += 2) {
        double y = 0;
        for (std::size_t j = 0; j < 31 && j <= t; ++j)
            y += static_cast<double>(h[j]) * x[t - j];
        direct.push_back(static_cast<float>(y));
    }
    for (const auto& calls : {std::vector<std::size_t>{1500}, std::vector<std::size_t>{1}, std::vector<std::size_t>{3, 256, 7},
                              std::vector<std::size_t>{255, 257, 2}}) {
        SCOPED_TRACE("first call of " + std::to_string(calls[0]) + " points");
        const std::vector<float> y = decimated(x, calls);
        ASSERT_EQ(y.size(), direct.size());
        for (std::size_t m = 0; m < y.size(); ++m)
            ASSERT_NEAR(y[m], direct[m], 1e-5f) << "output " << m;
    }
}
