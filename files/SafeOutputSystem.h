// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the safe-output service leaves to each system (SafeOutputPosix.cpp, SafeOutputWindows.cpp):
// what a target is, the leftovers of writers that are gone, how a writer holds its temporary
// file, and what a replacement keeps of the file it replaces. The rest of the service is one
// policy over the file calls of FileIo.h (SafeOutput.cpp).

#include "FileIo.h"

#include <string>

namespace safeoutput {

// What was at the target, for the replacement to keep (POSIX: permissions and owner).
struct Replaced {
    bool exists = false;
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

// The file that writing to a path replaces, or why it must not be written: a system error code,
// or a reason of the service's own ("it is a FIFO, not a regular file").
struct TargetCheck {
    std::string target;    // the path with every link followed
    std::string directory; // the target's folder with its separator; "" for the current one
    std::string name;      // the target's file name
    Replaced replaced;
    int error = 0;
    std::string refusal;
};

TargetCheck checkTarget(const std::string& path);

// Removes the temporary files that writers of this target which are gone left in directory.
void sweepLeftovers(const std::string& directory, const std::string& targetName);

// Takes the writer's hold on its new temporary file; false when a sweep removed the file between
// its creation and the hold, and the writer must start again under another name.
bool holdTemporary(FileHandle file, const std::string& path);

// Gives the new file what it keeps of the one it replaces.
void keepFromReplaced(FileHandle file, const Replaced& replaced);

} // namespace safeoutput
