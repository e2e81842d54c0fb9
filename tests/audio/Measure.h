// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Measurements of rendered audio: the frequency of its strongest partial and its level.
#include "Fft.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

// The frequency in Hz of the spectrum's highest peak in the `n` frames (a power of two) from
// `from`: Hann window, the peak placed between bins by a parabola through the log magnitudes.
inline double peakHz(const std::vector<float>& x, std::size_t from, std::size_t n, double rate)
{
    std::vector<std::complex<double>> bins(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        bins[i] = hann * static_cast<double>(from + i < x.size() ? x[from + i] : 0.0f);
    }
    fft(bins);
    std::size_t best = 1;
    for (std::size_t k = 1; k < n / 2; ++k)
        if (std::abs(bins[k]) > std::abs(bins[best]))
            best = k;
    const double a = std::log(std::abs(bins[best - 1]) + 1e-300), b = std::log(std::abs(bins[best]) + 1e-300),
                 c = std::log(std::abs(bins[best + 1]) + 1e-300);
    const double offset = 0.5 * (a - c) / (a - 2 * b + c);
    return (static_cast<double>(best) + offset) * rate / static_cast<double>(n);
}

inline double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

inline double rmsDb(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(to - from) + 1e-30);
}

inline float peakAbs(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float peak = 0;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}
