// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX file calls under the safe-output service and the readers.
#include "FileIo.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileerror {
const int alreadyExists = EEXIST;
const int noSuchPath = ENOENT;
const int outOfMemory = ENOMEM;
const int noProgress = EIO;
bool isAlreadyExists(int error)
{
    return error == EEXIST;
}
bool isMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}
} // namespace fileerror

std::string fileErrorText(int error)
{
    return std::strerror(error);
}

namespace {

int descriptor(FileHandle file)
{
    return static_cast<int>(file);
}

class PosixFileIo final : public FileIo {
public:
    int createNew(const std::string& path, FileHandle& file) override
    {
        int fd;
        do
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return errno;
        file = fd;
        return 0;
    }

    int write(FileHandle file, const void* data, std::size_t size, std::size_t& done) override
    {
        ssize_t n;
        do
            n = ::write(descriptor(file), data, size);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno;
        done = static_cast<std::size_t>(n);
        return 0;
    }

    int seek(FileHandle file, std::uint64_t offset) override
    {
        return ::lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
    }

    void startWriteback([[maybe_unused]] FileHandle file, [[maybe_unused]] std::uint64_t from,
                        [[maybe_unused]] std::uint64_t length) override
    {
#ifdef __linux__
        // The writes so far sit in the page cache; writing them out while the rest is produced
        // overlaps the device's work with ours (fsync would otherwise start it only at the end).
        ::sync_file_range(descriptor(file), static_cast<off64_t>(from), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
#endif
    }

    int sync(FileHandle file) override
    {
        return ::fsync(descriptor(file)) != 0 ? errno : 0;
    }

    int replace(FileHandle, const std::string& from, const std::string& to) override
    {
        return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
    }

    int syncFolder(const std::string& folder) override
    {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int result = ::fsync(fd) != 0 ? errno : 0;
        ::close(fd);
        return result;
    }

    int close(FileHandle file) override
    {
        return ::close(descriptor(file)) != 0 ? errno : 0;
    }

    void discard(FileHandle file, const std::string& path) override
    {
        ::unlink(path.c_str());
        ::close(descriptor(file));
    }

    int openForReading(const std::string& path, FileHandle& file, std::uint64_t& size) override
    {
        // O_NONBLOCK: opening a FIFO without a writer, or a serial device waiting for its
        // carrier, returns at once instead of waiting; regular files ignore the flag.
        int fd;
        do
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            const int error = errno;
            // A socket cannot be opened at all (ENXIO): it is refused as what it is.
            struct stat named {};
            if (error != ENOENT && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
                return kNotRegularFile;
            return error;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            return kNotRegularFile;
        }
        file = fd;
        size = static_cast<std::uint64_t>(info.st_size);
        return 0;
    }

    int readAt(FileHandle file, std::uint64_t offset, void* out, std::size_t count, std::size_t& done) override
    {
        ssize_t n;
        do
            n = ::pread(descriptor(file), out, count, static_cast<off_t>(offset));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno;
        done = static_cast<std::size_t>(n);
        return 0;
    }
};

} // namespace

FileIo& systemFileIo()
{
    static PosixFileIo io;
    return io;
}
