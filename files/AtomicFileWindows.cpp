#include "AtomicFile.h"

#include "Utf8Path.h"
#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const std::string& path, unsigned long error)
{
    throw std::runtime_error("Unable to write the file " + path + ": " + windowsfile::errorText(error));
}

// The new file beside the target, removed by the destructor unless it was moved into place.
struct NewFile {
    std::string path;
    windowsfile::File file;
    ~NewFile()
    {
        file.close();
        if (!path.empty())
            DeleteFileW(windowsfile::widePath(path).c_str());
    }
};

void createBeside(const std::string& path, NewFile& created)
{
    static std::atomic<unsigned> counter{0};
    // As on every system: named after the target where the name allows it (255 characters on
    // NTFS), else a short hidden name in the same folder.
    const std::size_t nameLength = pathUtf8(utf8Path(path).filename()).size();
    const std::size_t cut = path.size() - nameLength;
    unsigned long error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        const std::string candidate = nameLength + suffix.size() <= 255 ? path + suffix : path.substr(0, cut) + ".tabrel" + suffix;
        created.file = windowsfile::createNew(candidate, error);
        if (created.file.isOpen()) {
            created.path = candidate;
            return;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    fail(path, error);
}

} // namespace

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    NewFile file;
    createBeside(path, file);
    if (const auto error = file.file.writeAll(bytes))
        fail(path, error);
    if (const auto error = file.file.flush())
        fail(path, error);
    if (const auto error = file.file.close())
        fail(path, error);
    // The move is written through: once it returns, the new file is the one on the device.
    if (const auto error = windowsfile::replaceFile(file.path, path))
        fail(path, error);
    file.path.clear();
}
