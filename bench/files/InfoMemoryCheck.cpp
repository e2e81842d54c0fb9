// SPDX-License-Identifier: GPL-3.0-or-later
// The memory tabrel-cli info holds, against the largest sample block of the Disk it reads. The
// resident size of the process cannot tell the program's own code and libraries from what info
// holds, so this program counts the heap instead (HeapCounter: its own global operator new and delete
// keep the live and the peak byte count), and runs info's own command function
// (the one tabrel-cli calls) in this process, its standard output counted and discarded.
//
// Disks of 16 MiB and 256 MiB (and 1 GiB with --gib) are made in a temporary folder in two
// layouts: multisounds as large as the DSS-1 holds (0x40000 words, 512 KiB of sample data each),
// and many small ones (8192 words, 16 KiB each). For each it prints the file's size, the largest
// sample block, what the read of the structure keeps (DiskCatalog, as info opens it), the peak
// heap of info as text and as JSON, and those peaks against the largest block.
//
//   tabrel_files_info_memory [--gib]
//
// info's time against cat of the same file is tabrel_files_disk_io_check's.
#include "CommandLine.h"
#include "Commands.h"
#include "DiskCatalog.h"
#include "HeapCounter.h"
#include "LargeDisk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>


namespace {

// Standard output while info runs: counted, kept nowhere.
class CountingBuffer final : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            ++bytes;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
};

const CommandSpec kInfo{"info", runInfo, "", {{"FILE", ""}}, {{"--json", "", ""}}};

struct Heap {
    std::size_t peak = 0; // above what was live at the start
};

template <class F> Heap measureHeap(F&& f)
{
    const std::size_t before = heapcount::restart();
    f();
    return {heapcount::peak() - before};
}

// Runs info on path in this process; returns its peak heap and the bytes it printed.
Heap runInfoCounted(const std::string& path, bool json, std::size_t& printed)
{
    std::vector<std::string> args = {path};
    if (json)
        args.push_back("--json");
    const ParsedCommand parsed = parseCommandLine(kInfo, args);
    if (parsed.kind != ParsedCommand::Kind::run) {
        std::fprintf(stderr, "info's arguments were refused\n");
        std::exit(1);
    }
    CountingBuffer out;
    std::streambuf* saved = std::cout.rdbuf(&out);
    int status = 0;
    const Heap heap = measureHeap([&] { status = runInfo(*parsed.line); });
    std::cout.rdbuf(saved);
    if (status != 0 || out.bytes == 0) {
        std::fprintf(stderr, "info failed on %s\n", path.c_str());
        std::exit(1);
    }
    printed = out.bytes;
    return heap;
}

struct Layout {
    const char* name;
    int sounds, wordsPerSound;
};

double mib(double bytes) { return bytes / (1024.0 * 1024.0); }
double kib(double bytes) { return bytes / 1024.0; }

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizesMiB = {16, 256};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gib") == 0)
            sizesMiB.push_back(1024);
        else {
            std::fprintf(stderr, "usage: tabrel_files_info_memory [--gib]\n");
            return 2;
        }
    }
    const Layout layouts[] = {{"largest", 4, 0x10000}, {"small", 2, 4096}};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tabrel-info-memory-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "disk.dssdsk").string();

    // "held": what the read of the structure keeps while info prints (the pool's multisounds with
    // their parameter blocks, where each one's samples lie), of which "params" are the parameter
    // blocks' own bytes; "read": the peak of that read. Peaks are above the heap live before the
    // command, and "/block" is against the largest sample block.
    std::printf("%-8s %9s %7s %10s %10s %10s %7s %10s %10s %7s %10s %7s %9s\n", "layout", "file MiB", "pool", "block KiB",
                "params KiB", "held KiB", "/block", "read KiB", "info KiB", "/block", "json KiB", "/block", "text MiB");
    for (const int sizeMiB : sizesMiB) {
        for (const Layout& layout : layouts) {
            const std::size_t blockBytes = 2 * static_cast<std::size_t>(layout.sounds * layout.wordsPerSound);
            const int multisounds = static_cast<int>(static_cast<std::size_t>(sizeMiB) * 1024 * 1024 / blockBytes);
            {
                Disk disk;
                fillDisk(disk, multisounds, layout.sounds, layout.wordsPerSound);
                disk.save(file);
            }
            const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
            // The largest block as the file gives it, the bytes of the pool's parameter blocks, and
            // the peak of the read alone.
            std::size_t largest = 0, blocks = 0;
            const Heap read = measureHeap([&] {
                const DiskCatalog catalog(file, DiskCatalog::Systems::counted);
                for (std::size_t m = 0; m < catalog.disk().multisounds.size(); ++m) {
                    largest = std::max(largest, 2 * catalog.sampleWords(m));
                    blocks += catalog.disk().multisounds[m]->params.size();
                }
            });
            // What the catalog holds once read.
            std::size_t held = 0;
            {
                const std::size_t before = heapcount::live();
                const DiskCatalog catalog(file, DiskCatalog::Systems::counted);
                held = heapcount::live() - before;
            }
            std::size_t textBytes = 0, jsonBytes = 0;
            const Heap text = runInfoCounted(file, false, textBytes);
            const Heap json = runInfoCounted(file, true, jsonBytes);
            const auto ratio = [&](std::size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(largest); };
            const auto k = [](std::size_t bytes) { return kib(static_cast<double>(bytes)); };
            std::printf("%-8s %9.1f %7d %10.1f %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f %10.1f %7.2f %9.2f\n", layout.name,
                        mib(fileBytes), multisounds, k(largest), k(blocks), k(held), ratio(held), k(read.peak), k(text.peak),
                        ratio(text.peak), k(json.peak), ratio(json.peak), mib(static_cast<double>(textBytes)));
            std::fflush(stdout);
            std::filesystem::remove(file);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
