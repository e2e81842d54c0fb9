// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// What a load could not carry over although it succeeded: a floppy set's missing, short or
// unreadable ".DMS" files, programs that name multisounds beyond the directory, bytes that MIDI
// cannot carry. A rescue tool must say what it could not rescue; the app shows these after Open
// and tabrel-cli prints them as "warning: " lines.
struct LoadProblem {
    std::string file;    // the file concerned (a path as the user gave it, or a name inside the set)
    std::string problem; // what is wrong with it
    std::string kept;    // what was kept instead ("an empty multisound", "the first 1200 words", ...)

    bool operator==(const LoadProblem&) const = default;
};

struct LoadReport {
    bool floppy = false;                // the file was a DSS-1 floppy system file
    std::vector<std::string> filesRead; // every file the load read: the file itself, then any ".DMS" files
    std::vector<LoadProblem> problems;  // empty when everything was found and is sound

    bool clean() const { return problems.empty(); }
    // One line per problem: "FILE: PROBLEM; kept: KEPT" (without "; kept: ..." when nothing was).
    std::vector<std::string> lines() const;
    // The sentence that comes before the lines, worded by what was opened (a floppy set, a Disk file).
    std::string heading() const;
};
