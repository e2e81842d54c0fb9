// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the System window's waveform of a sound of 0x40000 words (the whole sample memory) into
// an image of the view's size, once its pixel columns are cached: the work of every repaint. The
// target is under 5 ms a repaint (the counter "ms_per_paint"); the first paint after a zoom or a
// scroll, which works the columns out afresh from the min/max pyramid, is timed beside it.
// Run under a display (xvfb-run), as JUCE's graphics need one to start.
#include "WaveformView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

std::vector<float> wholeMemorySound()
{
    std::vector<float> samples(0x40000);
    unsigned noise = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        samples[i] = 0.6f * static_cast<float>(std::sin(static_cast<double>(i) * 0.01))
                   + 0.1f * (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f);
    }
    return samples;
}

struct Fixture {
    juce::ScopedJuceInitialiser_GUI gui;
    WaveformView view;
    juce::Image image{juce::Image::ARGB, 980, 166, true};
    Fixture()
    {
        view.setBounds(0, 0, 980, 166);
        view.setSound(wholeMemorySound(), 100000, 200000, true);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void paintCached(benchmark::State& state)
{
    Fixture& f = fixture();
    f.view.showAll();
    {
        juce::Graphics g(f.image);
        f.view.paintWave(g); // fills the cache
    }
    for (auto _ : state) {
        juce::Graphics g(f.image);
        f.view.paintWave(g);
    }
}

void paintAfterScroll(benchmark::State& state)
{
    Fixture& f = fixture();
    f.view.showAll();
    f.view.zoomIn();
    double first = 0;
    for (auto _ : state) {
        first = first > 100000 ? 0 : first + 997; // a new view each time: the columns are made afresh
        f.view.scrollTo(first);
        juce::Graphics g(f.image);
        f.view.paintWave(g);
    }
}

} // namespace

BENCHMARK(paintCached)->Unit(benchmark::kMillisecond);
BENCHMARK(paintAfterScroll)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
