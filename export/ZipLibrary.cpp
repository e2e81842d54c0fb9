// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZipLibrary.h"

#include "ExportLog.h"
#include "InputFile.h"
#include "SafeOutput.h"
#include "ZipFileAccess.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <zip.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Packs the listed files into a ZIP archive, reading each in blocks and deflating it through
// minizip. The path overload of CreateLibrary owns the output file: it opens it, lets the
// SafeOutputFile overload fill it, then commits. minizip's writes reach that file through the
// ZipOutput callbacks, so a failure can show both as a minizip result and as the file's own error,
// and both are consulted. Both overloads reset and set lastError and lastReason, which describe
// the latest call.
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
    // The month field counts from 0, so January is 0 and December 11.
    info.tmz_date.tm_mon = static_cast<uInt>(day.month().as_number() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(day.year() - 1980);
    // Zero makes minizip use tmz_date; any other value would override it.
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
    lastReason.clear();
    // Tested before the output file is created, so an empty list touches nothing on disk.
    if (files.empty()) {
        lastError = lastReason = "There were no files to pack.";
        return false;
    }
    std::unique_ptr<SafeOutputFile> archive;
    try {
        archive = std::make_unique<SafeOutputFile>(zipPath, "Could not write the ZIP file");
    } catch (const SafeOutputError& e) {
        lastError = "CreateLibrary couldn't open the zip library: " + zipPath;
        lastReason = e.reason;
        logExportDiagnostic(lastError);
        return false;
    }
    // A false result does not stop the commit by itself. If a source file could not be read but
    // the archive's own file has no error, the commit still runs and packed carries the failure to
    // the caller.
    const bool packed = CreateLibrary(*archive);
    if (archive->error() != 0)
        return false;
    try {
        archive->commit();
    } catch (const SafeOutputError& e) {
        lastError = "CreateLibrary could not finish the zip library: " + zipPath;
        lastReason = e.reason;
        logExportDiagnostic(lastError);
        return false;
    }
    return packed;
}

bool ZipLibrary::CreateLibrary(SafeOutputFile& archiveFile)
{
    lastError.clear();
    lastReason.clear();
    if (files.empty()) {
        lastError = lastReason = "There were no files to pack.";
        return false;
    }

    // The callbacks work on output, so it must outlive the archive. Being declared before guard,
    // it is destroyed after it, and a zipClose during unwinding still finds it alive.
    ZipOutput output(archiveFile);
    zlib_filefunc_def fileFunctions = zipFunctionsWritingTo(output);
    zipFile archive = zipOpen2(archiveFile.path().c_str(), APPEND_STATUS_CREATE, nullptr, &fileFunctions);
    // Closes the archive should entryStarted throw (a cancelled export).
    const auto closeOnUnwind = [](void* handle) { zipClose(handle, nullptr); };
    std::unique_ptr<void, decltype(closeOnUnwind)> guard(archive, closeOnUnwind);
    // What the archive's own file reports outranks minizip's vaguer view of the same failure.
    const auto fail = [&](std::string diagnostic, std::string reason) {
        lastError = std::move(diagnostic);
        lastReason = archiveFile.error() != 0 ? fileErrorText(archiveFile.error()) : std::move(reason);
        logExportDiagnostic(lastError);
        return false;
    };
    // guard holds null here and so does not call zipClose.
    if (archive == nullptr)
        return fail("CreateLibrary couldn't open the zip library: " + archiveFile.path(), "the archive could not be started");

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
            // Not in the diagnostic log: the log speaks of the files, this is the archive.
            lastError = "CreateLibrary could not add the entry " + entry + " to the zip file.";
            lastReason = archiveFile.error() != 0 ? fileErrorText(archiveFile.error()) : "the entry " + entry + " could not be added";
            // No entry is open at this point, so the loop is left without reaching
            // zipCloseFileInZip.
            ok = false;
            break;
        }

        std::unique_ptr<InputFile> in;
        try {
            in = std::make_unique<InputFile>(path);
        } catch (const FileReadError& e) {
            // The entry stays open and empty; zipClose closes it.
            ok = fail("CreateLibrary could not open file for reading: " + path, "the exported file " + entry + " could not be read: " + e.reason);
            break;
        }
        // Reads until a count of 0 marks the end of the file. Advancing by count allows short
        // reads; with full ones, 300000 bytes arrive as 131072, 131072, 37856 and then 0.
        for (std::uint64_t offset = 0; ok;) {
            std::size_t count = 0;
            try {
                count = in->readSomeAt(offset, buffer.data(), buffer.size());
            } catch (const FileReadError& e) {
                ok = fail("CreateLibrary opened file " + path + " but there was a read error.",
                          "the exported file " + entry + " could not be read: " + e.reason);
                // Leaves only the read loop, so the entry is still closed below with the data
                // written so far.
                break;
            }
            if (count == 0)
                break;
            offset += count;
            if (zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(count)) != ZIP_OK)
                ok = fail("CreateLibrary got an error writing the file " + path + " to the zip file.", "the archive could not be written");
        }
        // The close comes first in the condition so that it runs after a failure too; testing ok
        // second keeps the earlier failure's message from being replaced.
        if (zipCloseFileInZip(archive) != ZIP_OK && ok)
            ok = fail("CreateLibrary could not finish the entry " + entry + " of the zip file.", "the archive could not be written");
    }

    // Gives up ownership before the explicit close, since zipClose frees the handle and guard
    // would otherwise close it again. The explicit call is needed because its result counts: it
    // writes the central directory, without which the archive is incomplete.
    guard.release();
    if (zipClose(archive, nullptr) != ZIP_OK && ok)
        ok = fail("CreateLibrary could not finish the zip library: " + archiveFile.path(), "the archive could not be written");
    // The file's own error is checked as well, in case a write failed without minizip returning an
    // error.
    return ok && archiveFile.error() == 0;
}
