// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskFileLock.h"

#include "Utf8Path.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool lockFd(int fd, bool wait)
{
    int r;
    do
        r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// Whether fd is still the file (or folder) that path names.
bool stillNames(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

} // namespace

DiskFileLock::DiskFileLock(const std::string& utf8, Wait wait, const std::function<void()>& onWait)
{
    bool told = false;
    const std::string path = utf8Path(utf8).string();
    std::string folder = utf8Path(utf8).parent_path().string();
    if (folder.empty())
        folder = ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_NONBLOCK: a FIFO given as the Disk must not hang the open (it fails to load later).
        const int fileFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fileFd < 0 && errno != ENOENT) {
            // There but not to be opened for reading (a socket, a file without read permission,
            // a link loop): nothing to lock on, and the load or the save reports the reason,
            // rather than this being taken for a lock that another holds.
            locked = true;
            return;
        }
        const bool exists = fileFd >= 0;
        const int candidate = exists ? fileFd : ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (candidate < 0) {
            locked = true; // nothing to lock on (no folder): the load or the save reports that
            return;
        }
        if (!lockFd(candidate, false)) {
            if (wait == Wait::no) {
                ::close(candidate);
                return;
            }
            if (!told && onWait)
                onWait();
            told = true;
            if (!lockFd(candidate, true)) {
                ::close(candidate);
                return;
            }
        }
        // Held. Still the right thing to hold? The file may have been replaced (or created, or
        // removed) while this start waited.
        const bool right = exists ? stillNames(candidate, path) : ::access(path.c_str(), F_OK) != 0;
        if (right) {
            fd = candidate;
            locked = true;
            return;
        }
        ::close(candidate);
    }
}

DiskFileLock::~DiskFileLock()
{
    if (fd >= 0)
        ::close(fd);
}
