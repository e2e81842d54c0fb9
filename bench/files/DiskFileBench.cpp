// SPDX-License-Identifier: GPL-3.0-or-later
// Save and load of a large Disk against writing and reading the same bytes as a plain file,
// repeated in one process. Disk::save flushes its file to the device before renaming it into
// place, so the plain write is measured both with and without that flush.
//
// glibc hands large freed blocks back to the kernel, and whether a loop's next allocation then
// pays for fresh zeroed pages depends on the order of frees rather than on the code measured.
// Freed memory is therefore kept in the process, for every benchmark alike; the cost of
// fresh pages is what tabrel_files_load_check measures, one load per new process.
#include "LargeDisk.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::size_t diskFileSize()
{
    static const std::size_t size = [] {
        Disk disk;
        fillLargeDisk(disk);
        const std::string path = scratchPath("size.dssdsk");
        disk.save(path);
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const auto bytes = static_cast<std::size_t>(in.tellg());
        std::remove(path.c_str());
        return bytes;
    }();
    return size;
}

void BM_DiskSave(benchmark::State& state)
{
    Disk disk;
    fillLargeDisk(disk);
    const std::string path = scratchPath("save.dssdsk");
    for (auto _ : state)
        disk.save(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * diskFileSize()));
    std::remove(path.c_str());
}

void BM_DiskLoad(benchmark::State& state)
{
    const std::string path = scratchPath("load.dssdsk");
    {
        Disk disk;
        fillLargeDisk(disk);
        disk.save(path);
    }
    for (auto _ : state) {
        Disk disk;
        disk.load(path);
        benchmark::DoNotOptimize(disk.multisounds.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * diskFileSize()));
    std::remove(path.c_str());
}

void plainWrite(benchmark::State& state, bool flushToDevice)
{
    const std::vector<char> bytes(diskFileSize(), 0x55);
    const std::string path = scratchPath("plain.bin");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("write failed");
        if (flushToDevice)
            ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    std::remove(path.c_str());
}

void BM_PlainWrite(benchmark::State& state) { plainWrite(state, false); }
void BM_PlainWriteFlushed(benchmark::State& state) { plainWrite(state, true); }

void BM_PlainRead(benchmark::State& state)
{
    const std::string path = scratchPath("plainread.bin");
    {
        std::ofstream out(path, std::ios::binary);
        const std::vector<char> bytes(diskFileSize(), 0x55);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * diskFileSize()));
    std::remove(path.c_str());
}

// Set before main() runs.
const bool keepFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

} // namespace

BENCHMARK(BM_DiskSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiskLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
