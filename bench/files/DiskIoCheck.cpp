// SPDX-License-Identifier: GPL-3.0-or-later
// Disk files at the speed of the disk: load, save and the command line on Disks of 16 MiB and
// 256 MiB, each against the plain file operation on the same bytes, in one run:
// - load against reading the same file into memory;
// - save against writing the same bytes and flushing them to the device (what a safe save must do);
// - peak memory of a load and of a save against the file's size (a save's includes the Disk);
// - tabrel-cli info against cat, tabrel-cli convert against cp and sync of the copy;
// - the read of names and structure alone (DiskCatalog: info, find, plan) against cat, with the
//   peak memory of info against the file and against the largest sample block (256 KiB). That
//   peak is the resident size, which holds the program and its libraries too; the heap info
//   itself holds is counted by tabrel_files_info_memory.
// Every measurement runs in a fresh process (a user opens one file per start), the page cache
// warm, and the median of several runs is taken.
//
//   tabrel_files_disk_io_check [RUNS] [--gib]     (--gib adds a Disk of 1 GiB)
#include "DiskCatalog.h"
#include "ChildProcess.h"
#include "LargeDisk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<char> readAll(const char* path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// One measurement in this (fresh) process; prints "milliseconds peak-KiB".
int measure(const std::string& mode, int multisounds, const char* path, const char* other)
{
    if (mode == "--write") {
        Disk disk;
        fillLargeDisk(disk, multisounds);
        disk.save(path);
        return 0;
    }
    if (mode == "--save") {
        const long before = residentKiB();
        Disk disk;
        fillLargeDisk(disk, multisounds);
        const auto start = Clock::now();
        disk.save(path);
        const double ms = msSince(start);
        std::printf("%f %ld\n", ms, peakKiB() - before);
        return 0;
    }
    if (mode == "--plain-write") {
        // The bytes are in memory before the clock starts, as the Disk is for a save.
        const std::vector<char> bytes = readAll(other);
        const auto start = Clock::now();
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
            return 1;
        ::close(fd);
        std::printf("%f 0\n", msSince(start));
        return 0;
    }
    const long before = residentKiB();
    const auto start = Clock::now();
    if (mode == "--plain-read") {
        const std::vector<char> bytes = readAll(path);
        if (bytes.empty())
            return 1;
    } else if (mode == "--catalog") {
        const DiskCatalog catalog(path);
        if (static_cast<int>(catalog.disk().multisounds.size()) != multisounds)
            return 1;
    } else {
        Disk disk;
        disk.load(path);
        if (static_cast<int>(disk.multisounds.size()) != multisounds)
            return 1;
    }
    std::printf("%f %ld\n", msSince(start), peakKiB() - before);
    return 0;
}

struct Figures {
    double ms = 0, peakMiB = 0;
};

// The median time and peak of `runs` children measuring mode.
Figures medianOf(int runs, const std::string& self, const std::string& mode, int multisounds, const std::string& path,
                 const std::string& other = "")
{
    std::vector<double> ms, peak;
    for (int r = 0; r < runs; ++r) {
        double t = 0;
        long kib = 0;
        const std::string out = runChild({self, mode, std::to_string(multisounds), path, other});
        if (std::sscanf(out.c_str(), "%lf %ld", &t, &kib) != 2) {
            std::fprintf(stderr, "%s failed\n", mode.c_str());
            std::exit(1);
        }
        ms.push_back(t);
        peak.push_back(static_cast<double>(kib) / 1024.0);
    }
    return {median(ms), median(peak)};
}

// The median wall time of a command line, in ms; peakMiB, when given, the median peak memory.
double timeCommand(int runs, const std::vector<std::string>& argv, double* peakMiB = nullptr)
{
    std::vector<double> ms, peaks;
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        long kib = 0;
        const bool failed = runChild(argv, &kib).empty();
        peaks.push_back(static_cast<double>(kib) / 1024.0);
        if (failed) {
            std::fprintf(stderr, "%s failed\n", argv[0].c_str());
            std::exit(1);
        }
        ms.push_back(msSince(start));
    }
    if (peakMiB != nullptr)
        *peakMiB = median(peaks);
    return median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 4) && argv[1][0] == '-')
        return measure(argv[1], std::atoi(argv[2]), argv[3], argc == 5 ? argv[4] : "");
    int runs = 5;
    std::vector<int> sizes = {64, 1024};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gib") == 0)
            sizes.push_back(4096);
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    struct Structure {
        double fileMiB, catalog, info, cat, infoPeak, cliPeak, plan, find;
    };
    std::vector<Structure> structure;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string folder = std::filesystem::temp_directory_path().string() + "/tabrel-disk-io-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);

    std::printf("%-8s %9s %9s %6s %9s %9s %6s %7s %7s %9s %9s %6s %9s %9s %6s\n", "Disk", "load ms", "read ms", "ratio", "save ms",
                "write ms", "ratio", "load/f", "save/f", "info ms", "cat ms", "ratio", "conv ms", "cp ms", "ratio");
    for (const int multisounds : sizes) {
        const std::string file = folder + "/disk.dssdsk", copy = folder + "/copy.dssdsk", plain = folder + "/plain.bin";
        if (runChild({self, "--write", std::to_string(multisounds), file}).empty())
            return 1;
        const double fileMiB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
        const Figures catalog = medianOf(runs, self, "--catalog", multisounds, file);
        const Figures load = medianOf(runs, self, "--load", multisounds, file);
        const Figures read = medianOf(runs, self, "--plain-read", multisounds, file);
        const Figures save = medianOf(runs, self, "--save", multisounds, copy);
        const Figures write = medianOf(runs, self, "--plain-write", multisounds, plain, file);
#ifdef TABREL_CLI
        double infoPeak = 0, cliPeak = 0;
        const double info = timeCommand(runs, {TABREL_CLI, "info", file}, &infoPeak);
        (void)timeCommand(runs, {TABREL_CLI, "--version"}, &cliPeak);
        const double plan = timeCommand(runs, {TABREL_CLI, "plan", file, "#1"});
        const double find = timeCommand(runs, {TABREL_CLI, "find", "", file}); // every name matches
        const double cat = timeCommand(runs, {"sh", "-c", "cat \"$0\" >/dev/null", file});
        const double convert = timeCommand(runs, {TABREL_CLI, "convert", file, copy});
        const double cp = timeCommand(runs, {"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", file, plain});
#else
        const double info = 0, cat = 1, convert = 0, cp = 1, infoPeak = 0, cliPeak = 0, plan = 0, find = 0;
#endif
        std::printf("%5.0f MiB %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %7.2f %7.2f %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f\n", fileMiB, load.ms,
                    read.ms, load.ms / read.ms, save.ms, write.ms, save.ms / write.ms, load.peakMiB / fileMiB,
                    save.peakMiB / fileMiB, info, cat, info / cat, convert, cp, convert / cp);
        std::fflush(stdout);
        structure.push_back({fileMiB, catalog.ms, info, cat, infoPeak, cliPeak, plan, find});
        std::filesystem::remove(file);
        std::filesystem::remove(copy);
        std::filesystem::remove(plain);
    }
    std::filesystem::remove_all(folder);

    // Names and structure alone. "info MiB" is the peak of tabrel-cli info, "base" that of
    // tabrel-cli --version (the program and its libraries); "+/block" is what info adds to it,
    // against the largest sample block of the Disk (256 KiB).
    std::printf("\n%-8s %10s %9s %9s %6s %9s %6s %9s %6s %9s %7s %7s\n", "Disk", "catalog ms", "info ms", "cat ms", "ratio",
                "plan ms", "ratio", "find ms", "ratio", "info MiB", "base", "+/block");
    for (const auto& row : structure)
        std::printf("%5.0f MiB %10.1f %9.1f %9.1f %6.2f %9.1f %6.2f %9.1f %6.2f %9.1f %7.1f %7.2f\n", row.fileMiB, row.catalog,
                    row.info, row.cat, row.info / row.cat, row.plan, row.plan / row.cat, row.find, row.find / row.cat,
                    row.infoPeak, row.cliPeak, (row.infoPeak - row.cliPeak) / 0.25);
    return 0;
}
