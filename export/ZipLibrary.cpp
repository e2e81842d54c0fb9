#include "ZipLibrary.h"

#include "ExportLog.h"
#include "ZipFileAccess.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/path.hpp>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kReadBufferSize = 131072;

// minizip's date structure for the current time in UTC; minizip derives the DOS date from it.
zip_fileinfo timestampNow()
{
    const boost::posix_time::ptime now = boost::posix_time::second_clock::universal_time();
    const boost::gregorian::date day = now.date();
    const boost::posix_time::time_duration time = now.time_of_day();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(time.seconds());
    info.tmz_date.tm_min = static_cast<uInt>(time.minutes());
    info.tmz_date.tm_hour = static_cast<uInt>(time.hours());
    info.tmz_date.tm_mday = static_cast<uInt>(day.day());
    info.tmz_date.tm_mon = static_cast<uInt>(day.month().as_number() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(day.year() - 1980);
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = 0;
    return info;
}

} // namespace

std::string zipEntryName(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool ZipLibrary::CreateLibrary(const std::string& zipPath)
{
    lastError.clear();
    if (files.empty()) {
        lastError = "There were no files to pack.";
        return false;
    }

    zlib_filefunc_def fileFunctions = utf8FileFunctions();
    zipFile archive = zipOpen2(zipPath.c_str(), APPEND_STATUS_CREATE, nullptr, &fileFunctions);
    // Closes the archive should entryStarted throw (a cancelled export).
    const auto closeOnUnwind = [](void* handle) { zipClose(handle, nullptr); };
    std::unique_ptr<void, decltype(closeOnUnwind)> guard(archive, closeOnUnwind);
    if (archive == nullptr) {
        lastError = "CreateLibrary couldn't open the zip library: " + zipPath;
        logExportDiagnostic(lastError);
        return false;
    }

    std::vector<char> buffer(kReadBufferSize);
    const zip_fileinfo timestamp = timestampNow();
    bool ok = true;
    for (std::size_t index = 0; index < files.size() && ok; ++index) {
        const std::string& path = files[index];
        const std::string entry = zipEntryName(path);
        if (entryStarted)
            entryStarted(index, entry);

        if (zipOpenNewFileInZip(archive, entry.c_str(), &timestamp, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                compressionLevel) != ZIP_OK) {
            lastError = "CreateLibrary could not add the entry " + entry + " to the zip file.";
            ok = false;
            break;
        }

        // The native path, not a narrow one, reaches the system (see TempDirectory::writeFile).
        std::ifstream in(std::filesystem::path(boost::filesystem::path(path).native()), std::ios::binary);
        if (!in) {
            // The entry stays open and empty; zipClose closes it.
            lastError = "CreateLibrary could not open file for reading: " + path;
            logExportDiagnostic(lastError);
            ok = false;
            break;
        }
        while (ok && in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const std::streamsize count = in.gcount();
            if (in.bad()) {
                lastError = "CreateLibrary opened file " + path + " but there was a read error.";
                logExportDiagnostic(lastError);
                ok = false;
            } else if (count > 0
                       && zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(count)) != ZIP_OK) {
                lastError = "CreateLibrary got an error writing the file " + path + " to the zip file.";
                logExportDiagnostic(lastError);
                ok = false;
            }
        }
        in.close();
        if (zipCloseFileInZip(archive) != ZIP_OK && ok) {
            lastError = "CreateLibrary could not finish the entry " + entry + " of the zip file.";
            logExportDiagnostic(lastError);
            ok = false;
        }
    }

    guard.release();
    if (zipClose(archive, nullptr) != ZIP_OK && ok) {
        lastError = "CreateLibrary could not finish the zip library: " + zipPath;
        logExportDiagnostic(lastError);
        ok = false;
    }
    return ok;
}
