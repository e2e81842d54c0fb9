// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What tells one state of a file from another without reading it: the device and inode (a save
// that renames a new file into place gives a new inode), the size and the modification time to
// the nanosecond. Two equal identities mean the file was not replaced or rewritten in between
// (short of someone restoring the modification time by hand).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (symbolic links followed), or nullopt when there is none.
std::optional<FileIdentity> fileIdentity(const std::string& path);
