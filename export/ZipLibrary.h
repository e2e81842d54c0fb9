// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class SafeOutputFile;

// The files of one export, packed into a ZIP archive by minizip.
class ZipLibrary {
public:
    std::vector<std::string> files; // full paths, packed in this order
    int compressionLevel = 6;       // deflate level
    // Called before each entry is packed: (position in files, entry name). May be empty.
    std::function<void(std::size_t, const std::string&)> entryStarted;
    // Why the last CreateLibrary returned false (empty after a success): lastError as the
    // diagnostic log has it, lastReason as a user reads it after "Could not write the ZIP file
    // PATH: " (the system's reason, no internal names).
    std::string lastError;
    std::string lastReason;

    // Packs files into a new archive at zipPath, written through the safe-output service; true
    // when every file was packed. Each entry is deflated, named after its file and stamped with
    // one UTC time taken before the first. Returns false without creating anything when files is
    // empty. After a failure to pack a file the archive still replaces zipPath with the entries
    // made so far; after a failure to write the archive nothing at zipPath changes.
    bool CreateLibrary(const std::string& zipPath);
    // The same into an archive file that the caller commits (or drops) afterwards.
    bool CreateLibrary(SafeOutputFile& archive);
};

// The part of a path after its last "/" or "\" (the whole path if it has neither).
std::string zipEntryName(const std::string& path);
