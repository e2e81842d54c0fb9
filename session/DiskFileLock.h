// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// An advisory lock on a Disk file, for the commands that load a Disk, change it and save it:
// two of them on one file take turns, so neither saves over what the other added. The lock is
// the kernel's (flock), so it ends with its process, however that ends.
//
// A save replaces the file by renaming a new one over it, and a lock belongs to the file it was
// taken on: whoever was waiting on the replaced file checks, once it holds the lock, that the
// path still names that file, and otherwise locks the new one. A Disk file that does not exist
// yet is locked through a hidden lock file beside it (".NAME.tabrel-lock"), which lives while the
// lock is held: each new file of a folder has its own, and two commands on one take turns. On
// Windows the lock is always taken on a lock file of its own (DiskFileLockWindows.cpp).
class DiskFileLock {
public:
    enum class Wait { untilFree, no };

    // Takes the lock on path; with Wait::no, held() is false when someone else holds it. With
    // Wait::untilFree, onWait is called once, before waiting, when someone else holds it.
    explicit DiskFileLock(const std::string& path, Wait wait = Wait::untilFree,
                          const std::function<void()>& onWait = {});
    ~DiskFileLock();
    DiskFileLock(const DiskFileLock&) = delete;
    DiskFileLock& operator=(const DiskFileLock&) = delete;

    bool held() const { return locked; }

private:
    int fd = -1;
    bool locked = false;
    std::string lockFile_; // the lock file that fd is, removed when it is let go of (POSIX)
};
