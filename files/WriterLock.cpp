// SPDX-License-Identifier: GPL-3.0-or-later
#include "WriterLock.h"

#include "Utf8Path.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool holdWriterLock(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool isStillAt(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

bool removeIfAbandoned(const std::string& path, bool folder)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || named.st_uid != ::geteuid())
        return false;
    if (folder ? !S_ISDIR(named.st_mode) : !S_ISREG(named.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    // Holding the lock while removing: a writer that opened the entry a moment ago cannot take
    // it now, sees that its entry is gone and starts again under a new name.
    bool removed = false;
    if (holdWriterLock(fd) && isStillAt(fd, path)) {
        std::error_code error;
        if (folder)
            removed = std::filesystem::remove_all(utf8Path(path), error) > 0 && !error;
        else
            removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}
