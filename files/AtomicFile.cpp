#include "AtomicFile.h"

#include "Utf8Path.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Windows has its own writeFileAtomically (AtomicFileWindows.cpp).
namespace {

// Owns a file descriptor and, until released, the path of the file it created.
class NewFile {
public:
    NewFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // close() reports the last write errors of some file systems, so it is checked.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void keep() { path_.clear(); }

private:
    std::string path_;
    int fd_;
};

[[noreturn]] void fail(const std::string& path, int error)
{
    throw std::runtime_error("Unable to write the file " + path + ": " + std::strerror(error));
}

// shownPath is the path the caller asked for, which the error names.
NewFile createBeside(const std::string& path, const std::string& shownPath)
{
    static std::atomic<unsigned> counter{0};
    // Named after the target where the name allows it (255 bytes on the usual file systems);
    // a target whose own name is near that length gets a short hidden name instead, so that a
    // file that can be written can also be saved.
    const std::size_t nameLength = pathUtf8(utf8Path(path).filename()).size();
    const std::size_t cut = path.size() - nameLength;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const std::string candidate = nameLength + suffix.size() <= 255 ? path + suffix : path.substr(0, cut) + ".tabrel" + suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return NewFile(candidate, fd);
        if (errno != EEXIST)
            fail(shownPath, errno);
    }
    fail(shownPath, EEXIST);
}

} // namespace

void writeFileAtomically(const std::string& requestedPath, const std::vector<std::uint8_t>& bytes)
{
    // Saving through a symbolic link updates the file it points to and keeps the link.
    std::string path = requestedPath;
    std::error_code error;
    if (std::filesystem::is_symlink(utf8Path(path), error)) {
        const auto target = std::filesystem::weakly_canonical(utf8Path(path), error);
        if (!error)
            path = pathUtf8(target);
    }

    NewFile file = createBeside(path, requestedPath);

    // The replacement keeps the permissions of the file it replaces.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file.fd(), old.st_mode & 07777);

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.fd(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(requestedPath, errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(file.fd()) != 0)
        fail(requestedPath, errno);
    if (file.close() != 0)
        fail(requestedPath, errno);
    if (::rename(file.path().c_str(), path.c_str()) != 0)
        fail(requestedPath, errno);
    file.keep();

    // Make the rename itself durable; the new file is complete either way, so a failure here
    // is not reported.
    const std::string directory = pathUtf8(utf8Path(path).parent_path());
    const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
#endif

FileBytes readFileBytes(const std::string& path)
{
    const auto fsPath = openablePath(path);
    std::error_code error;
    if (std::filesystem::is_directory(fsPath, error))
        throw std::runtime_error("Unable to open the file.");
    std::ifstream in(fsPath, std::ios::binary);
    if (!in)
        throw std::runtime_error("Unable to open the file.");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw std::runtime_error("Unable to open the file.");
    in.seekg(0, std::ios::beg);
    FileBytes file;
    file.size = static_cast<std::size_t>(size);
    // Every byte is overwritten by the read, so the memory is not cleared first.
    file.data = std::make_unique_for_overwrite<std::uint8_t[]>(file.size);
    if (size > 0 && !in.read(reinterpret_cast<char*>(file.data.get()), size))
        throw std::runtime_error("Unable to open the file.");
    return file;
}

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    const FileBytes file = readFileBytes(path);
    return std::vector<std::uint8_t>(file.data.get(), file.data.get() + file.size);
}
