// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskFileLock.h"

#include "Utf8Path.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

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

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether fd is still the file that path names (through links, for a Disk file; the entry
// itself, for a lock file, which is never a link).
bool stillNames(int fd, const std::string& path, bool followLinks = true)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && (followLinks ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) == 0
           && sameFile(held, named);
}

// The lock file of a Disk file that does not exist yet: hidden beside it, named after it (its
// own name and ".tabrel-lock", so that it is never taken for a Disk), or after a digest of its
// name when that would be longer than a folder entry may be.
std::string lockFileFor(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    std::string lockName = "." + name + ".tabrel-lock";
    if (lockName.size() > 255) {
        std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a
        for (const unsigned char c : name) {
            hash ^= c;
            hash *= 0x100000001b3ULL;
        }
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
        lockName = ".tabrel-lock-" + std::string(digest);
    }
    const auto folder = path.parent_path();
    return (folder.empty() ? std::filesystem::path(lockName) : folder / lockName).string();
}

// A lock file left beside a file that exists now, by a holder that ended before it could remove
// it (killed, say), goes once nobody holds it.
void removeStaleLockFile(const std::string& lockFile)
{
    const int stale = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (stale < 0)
        return;
    if (lockFd(stale, false) && stillNames(stale, lockFile, false))
        ::unlink(lockFile.c_str());
    ::close(stale);
}

} // namespace

DiskFileLock::DiskFileLock(const std::string& utf8, Wait wait, const std::function<void()>& onWait)
{
    bool told = false;
    const auto native = utf8Path(utf8);
    const std::string path = native.string();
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
        // A file that does not exist yet is locked through a file of its own beside it, never
        // through its folder: the other new files of that folder are nobody else's business.
        const std::string lockFile = exists ? std::string() : lockFileFor(native);
        const int candidate =
            exists ? fileFd : ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (candidate < 0) {
            // Nothing to lock on (no folder, one that takes no new file): the save reports that.
            locked = true;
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
        // removed) while this start waited, and a lock file is removed by the holder who
        // leaves it.
        if (exists && stillNames(candidate, path)) {
            fd = candidate;
            locked = true;
            removeStaleLockFile(lockFileFor(native));
            return;
        }
        if (!exists && stillNames(candidate, lockFile, false)) {
            if (::access(path.c_str(), F_OK) != 0) {
                fd = candidate;
                lockFile_ = lockFile;
                locked = true;
                return;
            }
            ::unlink(lockFile.c_str()); // the file is there now: it is what is locked from now on
        }
        ::close(candidate);
    }
}

DiskFileLock::~DiskFileLock()
{
    if (fd < 0)
        return;
    // Removed while it is held, so that whoever waits on it sees that it is gone and starts again.
    if (!lockFile_.empty() && stillNames(fd, lockFile_, false))
        ::unlink(lockFile_.c_str());
    ::close(fd);
}
