// SPDX-License-Identifier: GPL-3.0-or-later
// import-wav's work on the samples against the sample-rate converter alone: 60 s of 44.1 kHz
// stereo 16-bit audio read from a WAV file, mixed to mono, resampled to 32 kHz, quantised with
// dither into the transfer form, against Resampler::convert on the same mono samples. And the
// memory plan and limits of a full System (16 multisounds of 16 sounds, 0x40000 words), which
// every composing command and the import's rate choice work out.
//
// Ratio to report: BM_ImportSound / BM_ResamplerAlone (target at most 1.3); BM_PlanFullSystem
// in absolute time (target under 1 ms).
#include "AudioFixtures.h"
#include "Disk.h"
#include "MemoryPlan.h"
#include "MultisoundImport.h"
#include "Resampler.h"
#include "SampleQuantiser.h"
#include "SyntheticSystem.h"
#include "SystemLimits.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <numbers>

namespace {

constexpr int kSeconds = 60;
constexpr int kRate = 44100;

// A chord of three tones with a little noise, different on the two channels.
const std::string& sourceFile()
{
    static const std::string path = [] {
        WavSpec spec;
        spec.channels = 2;
        spec.rate = kRate;
        const std::size_t frames = static_cast<std::size_t>(kSeconds) * kRate;
        spec.samples.resize(2 * frames);
        std::uint32_t noise = 12345;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            noise = noise * 1664525u + 1013904223u;
            const double n = (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.02;
            const double l = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 277.2 * t) + n;
            const double r = 0.3 * std::sin(2 * std::numbers::pi * 329.6 * t) + 0.2 * std::sin(2 * std::numbers::pi * 220 * t) - n;
            spec.samples[2 * i] = static_cast<std::int16_t>(l * 32767);
            spec.samples[2 * i + 1] = static_cast<std::int16_t>(r * 32767);
        }
        const std::string file = (std::filesystem::temp_directory_path() / "tabrel-import-bench.wav").string();
        writeWav(file, spec);
        return file;
    }();
    return path;
}

void BM_ImportSound(benchmark::State& state)
{
    const std::string& path = sourceFile();
    for (auto _ : state) {
        AudioFileReader file(path);
        const NewSound sound = MultisoundImport::convertSound(file, 60, 0, std::nullopt, 32000, 1);
        const ByteVector bytes = transferForm(sound.words);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kSeconds * kRate);
}

void BM_ResamplerAlone(benchmark::State& state)
{
    AudioFileReader file(sourceFile());
    const std::vector<float> mono = file.monoSamples(file.frames());
    for (auto _ : state) {
        const std::vector<float> out = Resampler::convert(mono, 32000.0 / kRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSeconds * kRate);
}

void BM_PlanFullSystem(benchmark::State& state)
{
    Disk disk;
    std::vector<Multisound> multisounds;
    for (int m = 0; m < 16; ++m) // 16 × 16 sounds × 1024 words = 0x40000
        multisounds.push_back(makeLoopedMultisound("FULL" + std::to_string(m), std::vector<int>(16, 1024)));
    disk.addSystem(makeImage("Full", multisounds));
    const System& system = disk.systems[0];
    for (auto _ : state) {
        const MemoryPlan plan = memoryPlan(system, disk);
        checkSystemLimits(system, disk);
        benchmark::DoNotOptimize(plan.used());
    }
}

} // namespace

BENCHMARK(BM_ImportSound)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResamplerAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlanFullSystem)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(sourceFile().c_str());
    return 0;
}
