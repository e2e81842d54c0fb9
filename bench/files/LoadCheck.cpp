// One load of the large Disk per new process, as when the user opens a file: its time against
// reading the same file into memory, and its peak memory against the file's size. The file is
// written by a child process and each measurement runs in a child of its own, so a peak resident
// size taken before the load is only the program itself.
#include "LargeDisk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

// Runs this program with mode and path; returns what it printed.
std::string child(const char* self, const char* mode, const std::string& path)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        execl("/proc/self/exe", self, mode, path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int measure(const char* mode, const char* path)
{
    const long before = peakKiB();
    const auto start = std::chrono::steady_clock::now();
    if (std::strcmp(mode, "--plain") == 0) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } else {
        Disk disk;
        disk.load(path);
        if (disk.multisounds.size() != 64)
            return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%f %ld\n", ms, peakKiB() - before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        Disk disk;
        fillLargeDisk(disk);
        disk.save(argv[2]);
        return 0;
    }
    if (argc == 3)
        return measure(argv[1], argv[2]);

    const std::string path = scratchPath("check.dssdsk");
    if (child(argv[0], "--write", path).empty() && !std::filesystem::exists(path)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    const double fileMiB = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);

    std::vector<double> loadMs, plainMs, loadMiB;
    for (int run = 0; run < 9; ++run) {
        double ms = 0;
        long kib = 0;
        if (std::sscanf(child(argv[0], "--load", path).c_str(), "%lf %ld", &ms, &kib) != 2)
            return 1;
        loadMs.push_back(ms);
        loadMiB.push_back(static_cast<double>(kib) / 1024.0);
        if (std::sscanf(child(argv[0], "--plain", path).c_str(), "%lf %ld", &ms, &kib) != 2)
            return 1;
        plainMs.push_back(ms);
    }
    std::remove(path.c_str());

    std::printf("file %.2f MiB, medians of 9 runs, one per process\n", fileMiB);
    std::printf("load %.2f ms, plain read %.2f ms: ratio %.2f\n", median(loadMs), median(plainMs), median(loadMs) / median(plainMs));
    std::printf("peak memory of a load %.2f MiB = %.2f x the file size (max %.2f)\n", median(loadMiB), median(loadMiB) / fileMiB,
                *std::max_element(loadMiB.begin(), loadMiB.end()) / fileMiB);
    return 0;
}
