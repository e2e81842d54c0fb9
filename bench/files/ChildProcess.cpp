// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <algorithm>
#include <spawn.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program to its end while collecting its output and peak memory, and supplies the clock,
// median and own-peak figures that measurements are built from.
extern char** environ;

std::string runChild(const std::vector<std::string>& argv, long* childPeakKiB)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // With the parent's write end closed, read reports the end once the child's copies are gone
    // too. Draining before wait4 keeps a child that prints more than the pipe holds from blocking
    // forever.
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (childPeakKiB != nullptr)
        *childPeakKiB = 0;
    // The spawn result is tested first: after a failed spawn there is no child, and wait4 must not
    // run on its pid.
    if (spawned != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    if (childPeakKiB != nullptr)
        *childPeakKiB = usage.ru_maxrss;
    return out.empty() ? std::string("ok") : out;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // 1, 2, 3, 4 gives index 2, so 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The peak covers the whole process lifetime and never falls, so earlier work counts too.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}
