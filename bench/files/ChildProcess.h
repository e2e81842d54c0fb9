// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs argv in a child process of its own (a measurement in a fresh process); returns its standard
// output ("ok" when it printed nothing), or "" when it failed. childPeakKiB, when given, receives
// the child's peak resident memory.
std::string runChild(const std::vector<std::string>& argv, long* childPeakKiB = nullptr);

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

// The milliseconds since start, and this process's own peak resident memory in KiB (Linux), which
// a measurement in a fresh process reports to the parent.
double msSince(std::chrono::steady_clock::time_point start);
long peakKiB();
