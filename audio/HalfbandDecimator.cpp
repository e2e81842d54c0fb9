// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalfbandDecimator.h"

#include <cmath>
#include <numbers>

namespace {

// The odd taps h[1], h[3], ... h[15] of the filter; h[0] = 0.5 and the even taps are zero, as in
// every half-band filter.
struct Taps {
    std::array<float, (HalfbandDecimator::kHalfLength + 1) / 2> odd{};
    Taps()
    {
        const double n = 2.0 * HalfbandDecimator::kHalfLength + 2.0;
        double sum = 0.5;
        for (std::size_t i = 0; i < odd.size(); ++i) {
            const double k = 2.0 * static_cast<double>(i) + 1.0;
            const double x = (k + HalfbandDecimator::kHalfLength + 1.0) / n;
            const double blackman = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * x) + 0.08 * std::cos(4 * std::numbers::pi * x);
            odd[i] = static_cast<float>(std::sin(std::numbers::pi * k / 2.0) / (std::numbers::pi * k) * blackman);
            sum += 2.0 * odd[i];
        }
        for (auto& t : odd) // unity gain at 0 Hz
            t = static_cast<float>(t / sum);
        centre = static_cast<float>(0.5 / sum);
    }
    float centre = 0.5f;
};

const Taps kFilter;

} // namespace

void HalfbandDecimator::reset()
{
    history.fill(0.0f);
    next = 0;
    odd = false;
}

float HalfbandDecimator::output() const
{
    const float* window = history.data() + next; // the last kTaps points, oldest first
    float y = kFilter.centre * window[kHalfLength];
    for (std::size_t i = 0; i < kFilter.odd.size(); ++i) {
        const std::size_t k = 2 * i + 1;
        y += kFilter.odd[i] * (window[kHalfLength - k] + window[kHalfLength + k]);
    }
    return y;
}

bool HalfbandDecimator::push(float x, float& out)
{
    take(x);
    if (odd)
        return false;
    out = output();
    return true;
}

std::size_t HalfbandDecimator::process(const float* in, std::size_t n, float* out)
{
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        take(in[i]);
        if (!odd)
            out[written++] = output();
    }
    return written;
}
