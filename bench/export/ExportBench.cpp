// SPDX-License-Identifier: GPL-3.0-or-later
// Wave and Soundfont export of a full System (0x40000 words: 8 multisounds of 8 sounds of 4096
// words), against the floor of the same work: writing the same WAV bytes to files and deflating
// them with zlib at level 6 in this process. Compare the times of the three benchmarks.
#include "ExportArchive.h"
#include "SplitValue.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace {

constexpr int kMultisounds = 8;
constexpr int kSounds = 8;
constexpr int kWords = 0x40000 / (kMultisounds * kSounds);

// A decaying tone with some noise, so that deflate has real work to do.
Multisound makeBenchMultisound(int index)
{
    Multisound m;
    m.params.assign(17 + 36 * kSounds, 0);
    const std::string name = "BENCH" + std::to_string(index) + "  ";
    std::copy(name.begin(), name.begin() + 8, m.params.begin() + 1);
    writeSplitValue(m.params.data() + 9, kSounds * kWords);
    m.params[15] = 0x40 | kSounds;
    unsigned noise = 12345u + static_cast<unsigned>(index);
    for (int s = 0; s < kSounds; ++s) {
        std::uint8_t* record = m.params.data() + 17 + 36 * s;
        record[0] = static_cast<std::uint8_t>(16 * s + 15);
        record[1] = static_cast<std::uint8_t>(16 * s + 8);
        record[3] = 64;
        record[4] = 64;
        writeSplitValue(record + 5, kWords);
        writeSplitValue(record + 23, s * kWords + kWords / 2);
        writeSplitValue(record + 29, kWords / 2);
        record[35] = static_cast<std::uint8_t>(s % 4);
        for (int w = 0; w < kWords; ++w) {
            noise = noise * 1664525u + 1013904223u;
            const double tone = 1500.0 * std::exp(-w / 3000.0) * std::sin(w * (0.05 + 0.01 * s));
            const int u = std::clamp(2048 + static_cast<int>(tone) + static_cast<int>((noise >> 24) % 64) - 32, 0, 4095);
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u & 0x1F) << 2));
            m.mutablePcmData().push_back(static_cast<std::uint8_t>((u >> 5) & 0x7F));
        }
    }
    return m;
}

const SystemImage& benchImage()
{
    static const SystemImage image = [] {
        SystemImage i;
        i.name = "Bench";
        for (int k = 0; k < kMultisounds; ++k) {
            i.multisounds.push_back(std::make_unique<Multisound>(makeBenchMultisound(k)));
            i.multisoundList.push_back({i.multisounds.back()->name(), i.multisounds.back()->lengthInWords()});
        }
        return i;
    }();
    return image;
}

fs::path benchDirectory()
{
    static const fs::path dir = [] {
        fs::path p = fs::temp_directory_path() / fs::unique_path("tabrel-bench-%%%%-%%%%");
        fs::create_directories(p);
        return p;
    }();
    return dir;
}

void BM_WaveExport(benchmark::State& state)
{
    const std::string zip = (benchDirectory() / "wave.zip").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(exportWaveArchive(benchImage(), zip).entries);
    state.counters["zipBytes"] = static_cast<double>(fs::file_size(zip));
}

void BM_SoundFontExport(benchmark::State& state)
{
    const std::string zip = (benchDirectory() / "soundfont.zip").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(exportSoundFontArchive(benchImage(), zip).entries);
    state.counters["zipBytes"] = static_cast<double>(fs::file_size(zip));
}

// Deflates one stream at level 6 into the output file; returns the compressed size.
std::size_t deflateInto(std::ofstream& packed, const std::string& bytes)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const std::size_t size = z.total_out;
    packed.write(out.data(), static_cast<std::streamsize>(size));
    deflateEnd(&z);
    return size;
}

// The floor: every sound's WAV bytes written to a file of its own and deflated at level 6 into
// one output file, one stream per sound (range 0) or one stream per multisound (range 1: streams
// as long as the SoundFont export's files, which costs deflate more match searching).
void BM_WavBytesWrittenAndDeflated(benchmark::State& state)
{
    const bool perMultisound = state.range(0) == 1;
    const fs::path dir = benchDirectory() / "baseline";
    std::size_t compressedBytes = 0;
    for (auto _ : state) {
        // Fresh files in a fresh folder, removed again, as an export does.
        fs::create_directories(dir);
        std::ofstream packed((benchDirectory() / "baseline.z").string(), std::ios::binary | std::ios::trunc);
        compressedBytes = 0;
        int n = 0;
        for (const auto& m : benchImage().multisounds) {
            std::string stream;
            for (int s = 0; s < m->soundCount(); ++s, ++n) {
                std::ostringstream wav(std::ios::binary);
                m->extractSound(static_cast<std::uint8_t>(s)).writeWav(wav);
                const std::string bytes = wav.str();
                std::ofstream((dir / ("baseline" + std::to_string(n) + ".wav")).string(), std::ios::binary)
                    .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                if (perMultisound)
                    stream += bytes;
                else
                    compressedBytes += deflateInto(packed, bytes);
            }
            if (perMultisound)
                compressedBytes += deflateInto(packed, stream);
        }
        fs::remove_all(dir);
    }
    state.counters["zipBytes"] = static_cast<double>(compressedBytes);
}

BENCHMARK(BM_WaveExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundFontExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WavBytesWrittenAndDeflated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    boost::system::error_code ignored;
    fs::remove_all(benchDirectory(), ignored);
    return 0;
}
