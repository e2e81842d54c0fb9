// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeOutput.h"

#include "ShownText.h"
#include "TemporaryNames.h"

#include "Utf8Path.h"
#include "WriterLock.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kDirectWriteSize = 64 * 1024;
// Every this many bytes written, the device is asked to start on them, so that the flush at the
// end waits only for the last ones.
constexpr std::uint64_t kWritebackStep = 8u << 20;
constexpr int kMaxLinks = 40;               // as the kernel's own limit on links followed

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

// The buffered bytes and a large piece after them, in as few calls as the kernel allows.
bool writeBoth(int fd, const std::uint8_t* first, std::size_t firstSize, const std::uint8_t* second, std::size_t secondSize,
               int& error) noexcept
{
    while (firstSize > 0) {
        iovec parts[2] = {{const_cast<std::uint8_t*>(first), firstSize}, {const_cast<std::uint8_t*>(second), secondSize}};
        const ssize_t n = ::writev(fd, parts, 2);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        auto done = static_cast<std::size_t>(n);
        if (done >= firstSize) {
            done -= firstSize;
            first += firstSize;
            firstSize = 0;
            second += done;
            secondSize -= done;
        } else {
            first += done;
            firstSize -= done;
        }
    }
    while (secondSize > 0) {
        const ssize_t n = ::write(fd, second, secondSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        second += n;
        secondSize -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, int& error) noexcept
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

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

SafeOutputFile::SafeOutputFile(const std::string& path, std::string failureText)
    : shownPath_(path), failureText_(std::move(failureText))
{
    ignoreFileSizeLimitSignal();
    if (path.empty())
        failErrno(ENOENT);

    // Follow symbolic links to the file they name, existing or not, so that the link stays.
    if (const int error = resolveOutputTarget(path, target_); error != 0)
        failErrno(error);
    struct stat info {};
    bool exists = ::lstat(target_.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        failErrno(errno);
    if (exists && S_ISDIR(info.st_mode))
        failErrno(EISDIR);
    if (exists && !S_ISREG(info.st_mode))
        fail(notRegularReason(info.st_mode));

    const std::string directory = directoryPart(target_);
    const std::string targetName = namePart(target_);
    if (targetName.empty())
        failErrno(EISDIR);
    sweepLeftovers(directory, targetName);

    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::uint64_t draw = (static_cast<std::uint64_t>(random()) << 32) ^ random();
        const std::string candidate = directory + safeoutput::temporaryName(targetName, draw);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            failErrno(errno);
        }
        // Without locks (some network file systems) the file is written all the same; a sweep
        // then cannot take it either, and leaves it alone.
        if (holdWriterLock(fd) && !isStillAt(fd, candidate)) {
            ::close(fd); // swept between its creation and the lock: start again
            continue;
        }
        fd_ = fd;
        temporary_ = candidate;
    }
    if (fd_ < 0)
        failErrno(EEXIST);

    if (exists) {
        ::fchmod(fd_, info.st_mode & 07777);
        struct stat created {};
        if (::fstat(fd_, &created) == 0 && (created.st_uid != info.st_uid || created.st_gid != info.st_gid))
            (void)!::fchown(fd_, info.st_uid, info.st_gid); // only where this user may
    }
}

SafeOutputFile::~SafeOutputFile()
{
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
    if (fd_ >= 0)
        ::close(fd_);
}

void SafeOutputFile::fail(const std::string& reason) const
{
    throw SafeOutputError(failureText_ + " " + shownName(shownPath_) + ": " + reason, reason);
}

void SafeOutputFile::failErrno(int error) const
{
    fail(std::strerror(error));
}

void SafeOutputFile::startWriteback() noexcept
{
#ifdef __linux__
    // The writes so far sit in the page cache; writing them out while the rest is produced
    // overlaps the device's work with ours (fsync would otherwise start it only at the end).
    const std::uint64_t written = position_ - buffered_;
    if (written >= writebackFrom_ + kWritebackStep) {
        ::sync_file_range(fd_, static_cast<off64_t>(writebackFrom_), static_cast<off64_t>(written - writebackFrom_),
                          SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = written;
    }
#endif
}

bool SafeOutputFile::flushBuffer() noexcept
{
    if (buffered_ == 0)
        return true;
    const bool ok = writeAll(fd_, buffer_.get(), buffered_, error_);
    buffered_ = 0;
    if (ok)
        startWriteback();
    return ok;
}

bool SafeOutputFile::tryWrite(const void* data, std::size_t size) noexcept
{
    if (error_ != 0 || fd_ < 0)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size >= kDirectWriteSize) {
        // Large pieces (sample data) go straight to the file, behind what is gathered.
        const bool ok = writeBoth(fd_, buffer_.get(), buffered_, bytes, size, error_);
        buffered_ = 0;
        if (!ok)
            return false;
        position_ += size;
        startWriteback();
        return true;
    } else {
        if (!buffer_) {
            buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
            if (!buffer_) {
                error_ = ENOMEM;
                return false;
            }
        }
        if (buffered_ + size > kBufferSize && !flushBuffer())
            return false;
        std::memcpy(buffer_.get() + buffered_, bytes, size);
        buffered_ += size;
    }
    position_ += size;
    return true;
}

bool SafeOutputFile::trySeek(std::uint64_t offset) noexcept
{
    if (error_ != 0 || fd_ < 0 || !flushBuffer())
        return false;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        error_ = errno;
        return false;
    }
    position_ = offset;
    return true;
}

void SafeOutputFile::write(const void* data, std::size_t size)
{
    if (!tryWrite(data, size))
        failErrno(error_);
}

void SafeOutputFile::seek(std::uint64_t offset)
{
    if (!trySeek(offset))
        failErrno(error_);
}

void SafeOutputFile::commit()
{
    if (committed_)
        return;
    if (error_ != 0 || !flushBuffer())
        failErrno(error_);
    if (::fsync(fd_) != 0)
        failErrno(errno);
    // The file is renamed while this writer still holds it, so no sweep can take it on the way.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        failErrno(errno);
    committed_ = true;
    ::close(fd_);
    fd_ = -1;

    // Make the rename itself durable; the new file is complete either way, so a failure here
    // is not reported.
    const std::string directory = directoryPart(target_);
    const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SafeOutputFile file(path);
    file.write(bytes);
    file.commit();
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    writeFileAtomically(path, std::span<const std::uint8_t>(bytes));
}
