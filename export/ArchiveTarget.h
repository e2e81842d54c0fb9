#pragma once

#include <string>

// The archive under construction: written to a fresh file beside the target, so that the target
// is replaced only by a complete archive; the destructor removes that file unless it was committed.
class ArchiveTarget {
public:
    explicit ArchiveTarget(const std::string& targetPath);
    ~ArchiveTarget();
    ArchiveTarget(const ArchiveTarget&) = delete;
    ArchiveTarget& operator=(const ArchiveTarget&) = delete;

    const std::string& partialPath() const { return partial; }
    // Moves the finished archive to the target path, replacing any file there.
    void commit();

private:
    std::string target;
    std::string partial;
    bool committed = false;
};
