// SPDX-License-Identifier: GPL-3.0-or-later
// Open of a Disk file, as the app's Open and every command that opens a Disk through the session
// do it, on Disks of 16 MiB, 256 MiB and 1 GiB: the time and peak memory of
// - "full": the whole file read into the Disk (Disk::load, what Open did before it left the
//   sample data in the file);
// - "open": DiskSession::open, which reads the structure and leaves the sample data in the file;
// - "+window": that open, and one System's sample data read (what its System window reads);
// - "+save": that open, and a save over the file (every pending sample read, the file closed).
// Every measurement runs in a fresh process, the page cache warm; the median of several runs.
//
//   tabrel_files_open_check [RUNS] [--no-gib]
#include "DiskSession.h"
#include "ChildProcess.h"
#include "LargeDisk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// One measurement in this (fresh) process; prints "milliseconds peak-KiB".
int measure(const std::string& mode, int multisounds, const std::string& path)
{
    if (mode == "--write") {
        Disk disk;
        fillLargeDisk(disk, multisounds);
        disk.save(path);
        return 0;
    }
    const long before = peakKiB();
    const auto start = Clock::now();
    std::size_t count = 0;
    if (mode == "--full") {
        Disk disk;
        disk.load(path);
        count = disk.multisounds.size();
    } else {
        DiskSession session;
        session.open(path);
        count = session.disk().multisounds.size();
        if (mode == "--window") {
            const SystemImage image = session.disk().systemImageAt(0);
            for (const auto& multisound : image.multisounds)
                count += multisound->pcmData().empty() ? 1 : 0;
        } else if (mode == "--save") {
            session.disk().modified = true;
            session.save();
        }
    }
    if (static_cast<int>(count) != multisounds)
        return 1;
    std::printf("%f %ld\n", msSince(start), peakKiB() - before);
    return 0;
}

struct Figures {
    double ms = 0, peakMiB = 0;
};

Figures medianOf(int runs, const std::string& self, const std::string& mode, int multisounds, const std::string& path)
{
    std::vector<double> ms, peak;
    for (int r = 0; r < runs; ++r) {
        double t = 0;
        long kib = 0;
        if (std::sscanf(runChild({self, mode, std::to_string(multisounds), path}).c_str(), "%lf %ld", &t, &kib) != 2) {
            std::fprintf(stderr, "%s failed\n", mode.c_str());
            std::exit(1);
        }
        ms.push_back(t);
        peak.push_back(static_cast<double>(kib) / 1024.0);
    }
    return {median(ms), median(peak)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && argv[1][0] == '-' && argv[1][1] == '-')
        return measure(argv[1], std::atoi(argv[2]), argv[3]);
    int runs = 5;
    std::vector<int> sizes = {64, 1024, 4096};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gib") == 0)
            sizes.pop_back();
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string folder = std::filesystem::temp_directory_path().string() + "/tabrel-open-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::printf("%-9s %9s %9s %9s %9s %7s %9s %9s %9s %9s\n", "Disk", "full ms", "open ms", "+window", "+save", "ratio",
                "full MiB", "open MiB", "+window", "+save");
    for (const int multisounds : sizes) {
        const std::string file = folder + "/disk.dssdsk";
        if (runChild({self, "--write", std::to_string(multisounds), file}).empty())
            return 1;
        const double fileMiB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
        const Figures full = medianOf(runs, self, "--full", multisounds, file);
        const Figures open = medianOf(runs, self, "--open", multisounds, file);
        const Figures window = medianOf(runs, self, "--window", multisounds, file);
        const Figures save = medianOf(std::min(runs, 3), self, "--save", multisounds, file);
        std::printf("%5.0f MiB %9.1f %9.1f %9.1f %9.1f %7.1f %9.1f %9.1f %9.1f %9.1f\n", fileMiB, full.ms, open.ms, window.ms,
                    save.ms, full.ms / open.ms, full.peakMiB, open.peakMiB, window.peakMiB, save.peakMiB);
        std::fflush(stdout);
        std::filesystem::remove(file);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
