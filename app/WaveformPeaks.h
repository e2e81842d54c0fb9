// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The smallest and largest sample of every pixel column of a waveform view, so that a sound of
// 0x40000 words draws as fast as a short one. A pyramid of block minima and maxima (blocks of 16,
// 256 and 4096 words) is made once per sound; the columns of a view are made from the coarsest
// level that still fits a column, and kept until the view changes.
class WaveformPeaks {
public:
    struct Column {
        float low = 0, high = 0; // full scale +-1
    };

    explicit WaveformPeaks(std::vector<float> samples = {});

    std::size_t size() const { return samples.size(); }
    float at(std::size_t i) const { return samples[i]; }

    // The columns of `width` pixels showing samples [first, first + width * samplesPerPixel).
    // Columns past the sound are empty (low > high). Recomputed only when an argument changed.
    const std::vector<Column>& columns(double first, double samplesPerPixel, int width);

private:
    Column range(std::size_t from, std::size_t to) const; // [from, to), from the pyramid

    std::vector<float> samples;
    static constexpr std::size_t kLevels = 3;
    static constexpr std::size_t kBlock[kLevels] = {16, 256, 4096};
    std::vector<Column> level[kLevels];

    double cachedFirst = -1, cachedSpp = -1;
    int cachedWidth = -1;
    std::vector<Column> cached;
};
