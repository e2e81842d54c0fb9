// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadReport.h"

// Words the problems of a load for the user: one line each, in the order they were recorded, under
// a heading chosen by the kind of file opened.
std::vector<std::string> LoadReport::lines() const
{
    std::vector<std::string> out;
    out.reserve(problems.size());
    for (const auto& p : problems) {
        // Without a file name the line starts at the problem, with no stray colon.
        std::string line = p.file.empty() ? p.problem : p.file + ": " + p.problem;
        if (!p.kept.empty())
            line += "; kept: " + p.kept;
        out.push_back(std::move(line));
    }
    return out;
}

std::string LoadReport::heading() const
{
    return floppy ? "Not everything in this floppy set could be read. The Disk holds what was kept:"
                  : "Not everything in this Disk file could be carried over. The Disk holds what was kept:";
}
