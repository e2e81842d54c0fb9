// SPDX-License-Identifier: GPL-3.0-or-later
// One voice of the renderer: how many times faster than real time it plays a held key, for the
// audition's 512-frame blocks at 44.1 kHz. The baseline is real time itself (the counter
// "x_realtime": seconds of sound per second of work); a voice must manage at least 100.
#include "NoteRenderer.h"
#include "SplitValue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

namespace {

// A looped multisound of one 32 kHz sound of 32000 words (a second at the root, C4) with a
// tone and some noise.
const PlayableMultisound& benchMultisound(std::uint8_t byte35)
{
    static std::map<int, PlayableMultisound> cache;
    auto found = cache.find(byte35);
    if (found != cache.end())
        return found->second;
    Multisound m;
    m.params.assign(17 + 36, 0);
    const std::string name = "BENCH   ";
    std::copy(name.begin(), name.end(), m.params.begin() + 1);
    const int words = 32000;
    writeSplitValue(m.params.data() + 9, words);
    m.params[15] = 0x40 | 1;
    std::uint8_t* record = m.params.data() + 17;
    record[0] = 127;
    record[1] = 60;
    record[3] = 70;
    record[4] = 64;
    writeSplitValue(record + 5, words);
    writeSplitValue(record + 23, words / 2);
    writeSplitValue(record + 29, words / 2);
    record[35] = byte35;
    unsigned noise = 1;
    for (int w = 0; w < words; ++w) {
        noise = noise * 1664525u + 1013904223u;
        const int u = 2048 + static_cast<int>(1200 * std::sin(w * 0.05)) + static_cast<int>((noise >> 24) % 64) - 32;
        m.mutablePcmData().push_back(static_cast<std::uint8_t>((u & 0x1F) << 2));
        m.mutablePcmData().push_back(static_cast<std::uint8_t>((u >> 5) & 0x7F));
    }
    return cache.emplace(byte35, PlayableMultisound(m)).first->second;
}

void renderOneVoice(benchmark::State& state, int key, std::uint8_t byte35, ResampleQuality quality)
{
    const PlayableMultisound& multisound = benchMultisound(byte35);
    const double rate = 44100;
    NoteRenderer voice(rate, quality);
    std::vector<float> block(512);
    voice.start(multisound, key);
    std::size_t frames = 0;
    for (auto _ : state) {
        voice.render(block.data(), block.size());
        benchmark::DoNotOptimize(block.data());
        frames += block.size();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / rate, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(renderOneVoice, root_32k_medium, 60, 0x00, ResampleQuality::Medium);
BENCHMARK_CAPTURE(renderOneVoice, octave_up_32k_medium, 72, 0x00, ResampleQuality::Medium);
BENCHMARK_CAPTURE(renderOneVoice, two_octaves_down_48k_medium, 36, 0x03, ResampleQuality::Medium);
BENCHMARK_CAPTURE(renderOneVoice, far_up_16k_medium, 127, 0x02, ResampleQuality::Medium);
BENCHMARK_CAPTURE(renderOneVoice, far_down_16k_medium, 0, 0x02, ResampleQuality::Medium);
BENCHMARK_CAPTURE(renderOneVoice, root_32k_best, 60, 0x00, ResampleQuality::Best);
BENCHMARK_CAPTURE(renderOneVoice, root_32k_fastest, 60, 0x00, ResampleQuality::Fastest);
BENCHMARK_CAPTURE(renderOneVoice, octave_up_32k_fastest, 72, 0x00, ResampleQuality::Fastest);
BENCHMARK_CAPTURE(renderOneVoice, far_up_16k_fastest, 127, 0x02, ResampleQuality::Fastest);

BENCHMARK_MAIN();
