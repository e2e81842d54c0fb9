// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveformPeaks.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds a three-level pyramid of sample minima and maxima and answers from it the lowest and
// highest sample under each pixel column. The constructor fills the levels from fine to coarse,
// columns turns a view into one sample range per pixel, and range covers each of these with as few
// blocks as fit. The samples do not change after construction, so the cached columns depend on the
// view alone.
WaveformPeaks::Column merge(WaveformPeaks::Column a, WaveformPeaks::Column b)
{
    return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

// Neutral start for merge: any sample within +-1 replaces both ends. Left unmerged, low > high
// marks a column without samples.
constexpr WaveformPeaks::Column kEmpty{1.0f, -1.0f};

} // namespace

WaveformPeaks::WaveformPeaks(std::vector<float> sound) : samples(std::move(sound))
{
    for (std::size_t l = 0; l < kLevels; ++l) {
        const std::size_t block = kBlock[l];
        // Rounds up so that a partial last block gets an entry: 40 samples in blocks of 16 make 3.
        level[l].assign((samples.size() + block - 1) / block, kEmpty);
        if (l == 0) {
            for (std::size_t i = 0; i < samples.size(); ++i)
                level[0][i / block] = merge(level[0][i / block], {samples[i], samples[i]});
        } else {
            const std::size_t factor = block / kBlock[l - 1];
            for (std::size_t i = 0; i < level[l - 1].size(); ++i)
                level[l][i / factor] = merge(level[l][i / factor], level[l - 1][i]);
        }
    }
}

WaveformPeaks::Column WaveformPeaks::range(std::size_t from, std::size_t to) const
{
    Column c = kEmpty;
    to = std::min(to, samples.size());
    while (from < to) {
        // The largest block that starts here and ends within the range, else one sample.
        bool used = false;
        // Example for [10, 300): single samples up to 16, fifteen blocks of 16 up to 256, two more
        // up to 288, then single samples again.
        for (std::size_t l = kLevels; l-- > 0;) {
            const std::size_t block = kBlock[l];
            if (from % block == 0 && from + block <= to) {
                c = merge(c, level[l][from / block]);
                from += block;
                used = true;
                break;
            }
        }
        if (!used) {
            c = merge(c, {samples[from], samples[from]});
            ++from;
        }
    }
    return c;
}

const std::vector<WaveformPeaks::Column>& WaveformPeaks::columns(double first, double samplesPerPixel, int width)
{
    if (first == cachedFirst && samplesPerPixel == cachedSpp && width == cachedWidth)
        return cached;
    cached.assign(static_cast<std::size_t>(std::max(0, width)), kEmpty);
    for (int x = 0; x < width; ++x) {
        // Neighbouring columns may share a sample: with first 0 and 2.5 samples per pixel, column
        // 0 reads [0, 3) and column 1 reads [2, 5).
        const double a = first + x * samplesPerPixel, b = first + (x + 1) * samplesPerPixel;
        const auto from = static_cast<std::size_t>(std::max(0.0, std::floor(a)));
        // A column narrower than a sample still shows the sample it lies on.
        const auto to = std::max(from + 1, static_cast<std::size_t>(std::max(0.0, std::ceil(b))));
        cached[static_cast<std::size_t>(x)] = range(from, to);
    }
    cachedFirst = first;
    cachedSpp = samplesPerPixel;
    cachedWidth = width;
    return cached;
}
