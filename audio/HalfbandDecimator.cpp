// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalfbandDecimator.h"

#include <algorithm>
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
    line.fill(0.0f);
    odd = false;
}

std::size_t HalfbandDecimator::process(const float* in, std::size_t n, float* out)
{
    std::size_t written = 0;
    while (n > 0) {
        const std::size_t count = std::min(n, kBlock);
        // The block is copied in before any output is written, so out may be in.
        std::copy_n(in, count, line.begin() + kHistory);
        // An output follows every second point: the first in this block is the newest point at
        // `first` (an index into line), then every second one after it.
        const std::size_t first = kHistory + (odd ? 0 : 1);
        const std::size_t outputs = first < kHistory + count ? (kHistory + count - first + 1) / 2 : 0;
        const float* centre = line.data() + first - kHalfLength;
        // Tap by tap over all the block's outputs rather than output by output: the additions of
        // neighbouring outputs do not wait for each other, and the compiler may do several at once.
        for (std::size_t m = 0; m < outputs; ++m)
            out[written + m] = kFilter.centre * centre[2 * m];
        for (std::size_t i = 0; i < kFilter.odd.size(); ++i) {
            const std::size_t k = 2 * i + 1;
            const float tap = kFilter.odd[i];
            const float* before = centre - k; // the pair's earlier point for the first output
            const float* after = centre + k;
            for (std::size_t m = 0; m < outputs; ++m)
                out[written + m] += tap * (before[2 * m] + after[2 * m]);
        }
        written += outputs;
        if (count % 2 == 1)
            odd = !odd;
        // The newest kHistory points stay for the next block.
        std::copy_n(line.begin() + static_cast<std::ptrdiff_t>(count), kHistory, line.begin());
        in += count;
        n -= count;
    }
    return written;
}
