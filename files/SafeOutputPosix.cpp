// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX half of the safe-output service: symbolic links followed, special files refused, the
// writers' locks and sweep, permissions and owner kept, the file-size signal.
#include "SafeOutput.h"

#include "SafeOutputSystem.h"
#include "Utf8Path.h"
#include "WriterLock.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinks = 40; // as the kernel's own limit on links followed

// The part of path before its file name, separator included ("" for a bare name).
std::string directoryPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Before the writer locked its files, it named them TARGET.tmp-PID-N; such a file is removed
// when no process of that id runs.
bool isAbandonedOlderTemporary(const std::string& entry, const std::string& targetName)
{
    const std::string prefix = targetName + ".tmp-";
    if (entry.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = entry.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || !isDigits(rest.substr(0, dash)) || !isDigits(rest.substr(dash + 1)) || dash > 9)
        return false;
    const long pid = std::stol(rest.substr(0, dash));
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

const char* notRegularReason(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

} // namespace

namespace safeoutput {

TargetCheck checkTarget(const std::string& path)
{
    TargetCheck check;
    // Follow symbolic links to the file they name, existing or not, so that the link stays.
    if ((check.error = resolveOutputTarget(path, check.target)) != 0)
        return check;
    struct stat info {};
    const bool exists = ::lstat(check.target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        check.error = errno;
    else if (exists && S_ISDIR(info.st_mode))
        check.error = EISDIR;
    else if (exists && !S_ISREG(info.st_mode))
        check.refusal = notRegularReason(info.st_mode);
    check.directory = directoryPart(check.target);
    check.name = namePart(check.target);
    if (check.error == 0 && check.refusal.empty() && check.name.empty())
        check.error = EISDIR;
    check.replaced = {exists, static_cast<unsigned>(info.st_mode & 07777), info.st_uid, info.st_gid};
    return check;
}

void sweepLeftovers(const std::string& directory, const std::string& targetName)
{
    std::error_code error;
    const std::filesystem::path folder = utf8Path(directory.empty() ? std::string(".") : directory);
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = pathUtf8(it->path().filename());
        if (isTemporaryNameFor(entry, targetName)) {
            removeIfAbandoned(directory + entry, false);
        } else if (isAbandonedOlderTemporary(entry, targetName)) {
            struct stat info {};
            const std::string path = directory + entry;
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
                ::unlink(path.c_str());
        }
    }
}

bool holdTemporary(FileHandle file, const std::string& path)
{
    // Without locks (some network file systems) the file is written all the same; a sweep then
    // cannot take it either, and leaves it alone.
    const int fd = static_cast<int>(file);
    return !holdWriterLock(fd) || isStillAt(fd, path);
}

void keepFromReplaced(FileHandle file, const Replaced& replaced)
{
    if (!replaced.exists)
        return;
    const int fd = static_cast<int>(file);
    ::fchmod(fd, static_cast<mode_t>(replaced.mode));
    struct stat created {};
    if (::fstat(fd, &created) == 0 && (created.st_uid != replaced.owner || created.st_gid != replaced.group))
        (void)!::fchown(fd, replaced.owner, replaced.group); // only where this user may
}

} // namespace safeoutput

int resolveOutputTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode))
            return 0;
        if (hops == kMaxLinks)
            return ELOOP;
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOENT;
        link.resize(static_cast<std::size_t>(n));
        target = link.front() == '/' ? link : directoryPart(target) + link;
    }
}

void ignoreFileSizeLimitSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}
