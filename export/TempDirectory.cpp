// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempDirectory.h"

#include "SafeFileNames.h"
#include "SafeOutput.h"
#include "ShownText.h"
#include "WriterLock.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = boost::filesystem;

namespace {

// The DSS-* directories of exports that are gone: no writer holds them. Directories of other
// users, links and anything not named exactly so are left alone.
void sweepAbandonedDirectories()
{
    static const std::regex pattern("DSS-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}");
    boost::system::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error)
        return;
    for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error))
        if (std::regex_match(it->path().filename().string(), pattern))
            removeIfAbandoned(it->path().string(), true);
}

} // namespace

fs::path createTempDirectory()
{
    fs::path p;
    boost::system::error_code error;
    try {
        p = fs::temp_directory_path() / fs::unique_path("DSS-%%%%-%%%%-%%%%");
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error("Could not create temporary directory: " + shownName(e.path1().string()) + " : " + e.code().message());
    }
    const bool created = fs::create_directories(p, error);
    if (!error && !created)
        error = boost::system::errc::make_error_code(boost::system::errc::file_exists);
    if (error)
        throw std::runtime_error("Could not create temporary directory: " + shownName(p.string()) + " : " + error.message());
    return p;
}

TempDirectory::TempDirectory(std::string archivePath) : archive(std::move(archivePath))
{
    sweepAbandonedDirectories();
    for (int attempt = 0; attempt < 10; ++attempt) {
        directory = createTempDirectory();
#ifdef _WIN32
        // Held open without letting anyone delete it, which is what tells a sweep that its
        // export still runs (WriterLockWindows.cpp); gone before the handle came: start again.
        HANDLE held = CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (held != INVALID_HANDLE_VALUE) {
            // Kernel handles fit in 32 bits on every Windows.
            lockFd = static_cast<int>(reinterpret_cast<std::intptr_t>(held));
            return;
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
            return;
#else
        lockFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Without locks (a temporary directory on some network file systems) the export goes
        // on; its directory is then never taken for an abandoned one either.
        if (lockFd < 0 || !holdWriterLock(lockFd) || isStillAt(lockFd, directory.string()))
            return;
        ::close(lockFd); // swept between its creation and the lock: start again
        lockFd = -1;
#endif
    }
    throw std::runtime_error("Could not create temporary directory: " + shownName(directory.string()) + " : it was removed while it was made");
}

namespace {

// Lets go of the directory, so that it can be removed.
void release(int& lockFd)
{
    if (lockFd < 0)
        return;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(lockFd)));
#else
    ::close(lockFd);
#endif
    lockFd = -1;
}

} // namespace

TempDirectory::~TempDirectory()
{
#ifdef _WIN32
    release(lockFd); // Windows removes no folder that is held open
#endif
    // After cleanUp, what it could not remove stays for a later sweep: removing it here would
    // fail the same way, or take away what the warning named.
    if (!cleanedUp) {
        boost::system::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    release(lockFd);
}

fs::path TempDirectory::writeFile(const std::string& fileName, const std::function<void(std::ostream&)>& writer)
{
    // Names are made safe before they get here; this keeps every file inside the directory even so.
    if (!isPlainFileName(fileName))
        throw std::runtime_error("Could not write the file " + shownName(fileName) + " : the name is not a plain file name.");
    const fs::path file = directory / fileName;
    ignoreFileSizeLimitSignal();
    errno = 0;
    // The standard stream on the native path: Boost's streams open a narrow path on MinGW, which
    // Windows reads in the ANSI code page (a temporary folder under the user name José fails).
    std::ofstream out(std::filesystem::path(file.native()), std::ios::binary | std::ios::trunc);
    if (out)
        writer(out);
    out.close();
    if (!out) {
        // The stream keeps no reason; errno holds that of the call that failed, if one did.
        const std::string reason = errno != 0 ? std::strerror(errno) : "the file could not be written whole";
        if (!archive.empty())
            throw std::runtime_error("Could not write the ZIP file " + shownName(archive) + ": " + reason + " (in the temporary folder "
                                     + shownName(directory.parent_path().string()) + ")");
        throw std::runtime_error("Could not write the file " + shownName(file.string()) + ": " + reason + ".");
    }
    return file;
}

std::vector<std::string> TempDirectory::cleanUp(const std::vector<fs::path>& files)
{
    cleanedUp = true;
    std::vector<std::string> warnings;
    for (const fs::path& file : files) {
        boost::system::error_code error;
        fs::remove(file, error);
        if (error)
            warnings.push_back("The temporary file " + file.string() + " could not be deleted: " + error.message() + ".");
    }
#ifdef _WIN32
    release(lockFd); // Windows removes no folder that is held open
#endif
    boost::system::error_code error;
    fs::remove(directory, error);
    if (error)
        warnings.push_back("The temporary folder " + directory.string() + " could not be deleted: " + error.message()
                           + ". A later export removes it.");
    return warnings;
}
