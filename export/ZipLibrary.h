#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The files of one export, packed into a ZIP archive by minizip.
class ZipLibrary {
public:
    std::vector<std::string> files; // full paths, packed in this order
    int compressionLevel = 6;       // deflate level
    // Called before each entry is packed: (position in files, entry name). May be empty.
    std::function<void(std::size_t, const std::string&)> entryStarted;
    // Why the last CreateLibrary returned false (empty after a success).
    std::string lastError;

    // Packs files into a new archive at zipPath, replacing any file there; true when every file was
    // packed. Each entry is deflated, named after its file and stamped with one UTC time taken before
    // the first. Returns false without creating anything when files is empty.
    bool CreateLibrary(const std::string& zipPath);
};

// The part of a path after its last "/" or "\" (the whole path if it has neither).
std::string zipEntryName(const std::string& path);
