// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <boost/filesystem/path.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// A fresh directory "DSS-%%%%-%%%%-%%%%" (random lower-case hex digits) in the system's temporary
// directory. Throws std::runtime_error "Could not create temporary directory: <path> : <reason>".
boost::filesystem::path createTempDirectory();

// Owns one export's temporary directory. It holds the directory's writer lock (WriterLock.h) for
// as long as it lives, and before it makes its own it removes the DSS-* directories that exports
// which are gone left behind (killed, or stopped by a power cut). An export that ends normally
// removes its files and the directory with cleanUp; when an exception passes instead, the
// destructor removes whatever is left.
class TempDirectory {
public:
    // archivePath: the ZIP file the export writes, which a failed write names (see writeFile).
    explicit TempDirectory(std::string archivePath = {});
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const boost::filesystem::path& path() const { return directory; }

    // Writes the file of that plain name in the directory through a binary stream and returns its
    // full path; throws when the name is not a plain file name or the file cannot be written whole,
    // with the system's reason: "Could not write the ZIP file ARCHIVE: REASON (...)" naming the
    // system's temporary folder when an archive path was given, else naming the file. An exceeded
    // file-size limit is such a failure, not a SIGXFSZ that ends the process.
    boost::filesystem::path writeFile(const std::string& fileName, const std::function<void(std::ostream&)>& writer);

    // Deletes the files in order (a file that is gone already is skipped), then the directory.
    // What could not be deleted is not an error of the export, whose archive is in place by then:
    // it comes back as warnings, and what is left is swept by a later export.
    std::vector<std::string> cleanUp(const std::vector<boost::filesystem::path>& files);

private:
    boost::filesystem::path directory;
    std::string archive;
    int lockFd = -1;
    bool cleanedUp = false;
};
