// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputFile.h"

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The load error "Unable to open the file." and, after it, why: the user can tell a file that
// has gone from one that may not be read, and do something about it.
std::string messageFor(FileReadError::Kind kind, const std::string& reason)
{
    std::string message = "Unable to open the file.";
    if (kind == FileReadError::Kind::notRegular)
        return message + " It is not a regular file.";
    if (kind == FileReadError::Kind::missing)
        return message + " There is no such file.";
    if (reason.empty())
        return message;
    std::string sentence = reason;
    if (sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    if (sentence.back() != '.')
        sentence += '.';
    return message + " " + sentence;
}

} // namespace

FileReadError::FileReadError(Kind k, std::string r) : std::runtime_error(messageFor(k, r)), kind(k), reason(std::move(r)) {}

// Opening and reading are the system's (InputFileWindows.cpp on Windows).
#ifndef _WIN32
InputFile::InputFile(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO without a writer, or a serial device waiting for its carrier,
    // returns at once instead of waiting; regular files ignore the flag.
    do
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        const int error = errno;
        // A socket cannot be opened at all (ENXIO): it is refused as what it is.
        struct stat named {};
        if (error != ENOENT && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
            throw FileReadError(FileReadError::Kind::notRegular, "it is not a regular file");
        throw FileReadError(error == ENOENT || error == ENOTDIR ? FileReadError::Kind::missing : FileReadError::Kind::unreadable,
                            std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        throw FileReadError(FileReadError::Kind::unreadable, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        throw FileReadError(FileReadError::Kind::notRegular, "it is not a regular file");
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile()
{
    ::close(fd_);
}

std::size_t InputFile::readSomeAt(std::uint64_t offset, void* out, std::size_t count) const
{
    auto* to = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, to + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileReadError(FileReadError::Kind::unreadable, std::strerror(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

#endif

void InputFile::readAt(std::uint64_t offset, void* out, std::size_t count) const
{
    if (readSomeAt(offset, out, count) != count)
        throw FileReadError(FileReadError::Kind::unreadable, "the file became shorter while it was read");
}

FileBytes readFileBytes(const std::string& path)
{
    const InputFile file(path);
    FileBytes bytes;
    bytes.size = static_cast<std::size_t>(file.size());
    // Every byte is overwritten by the read, so the memory is not cleared first.
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size);
    file.readAt(0, bytes.data.get(), bytes.size);
    return bytes;
}

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    const FileBytes file = readFileBytes(path);
    return std::vector<std::uint8_t>(file.data.get(), file.data.get() + file.size);
}
