// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bandwidth.h"

#include "Fft.h"
#include "SoundLayout.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr std::size_t kWindow = 4096;
constexpr double kBelowPeakDb = 60.0;

} // namespace

double bandwidthHz(std::span<const float> mono, int rate)
{
    // A sound shorter than the window is measured with a window of its own length: cut off inside
    // a window, it would seem to reach up to half the rate.
    std::size_t window = kWindow;
    while (window > 64 && window > mono.size())
        window /= 2;
    std::vector<double> power(window / 2 + 1, 0.0);
    std::vector<double> hann(window);
    for (std::size_t i = 0; i < window; ++i)
        hann[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(window));
    std::vector<std::complex<double>> bins(window);
    for (std::size_t from = 0; from == 0 || from + window <= mono.size(); from += window / 2) {
        for (std::size_t i = 0; i < window; ++i)
            bins[i] = from + i < mono.size() && std::isfinite(mono[from + i]) ? hann[i] * mono[from + i] : 0.0;
        fft(bins);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(bins[k]);
    }
    power[0] = 0; // what sits at 0 Hz takes no band
    const double peak = *std::max_element(power.begin(), power.end());
    if (!(peak > 0))
        return 0;
    const double floor = peak * std::pow(10.0, -kBelowPeakDb / 10.0);
    std::size_t top = 0;
    for (std::size_t k = 0; k < power.size(); ++k)
        if (power[k] >= floor)
            top = k;
    return static_cast<double>(top + 1) * rate / static_cast<double>(window); // the bin's upper edge
}

int lowestRateKeeping(double hz, int fileRate)
{
    int enough = kDss1SampleRates.front();
    for (const int rate : kDss1SampleRates) // highest first
        if (rate >= fileRate)
            enough = rate;
    for (const int rate : kDss1SampleRates)
        if (hz <= 0.45 * rate)
            enough = std::min(enough, rate);
    return enough;
}
