#pragma once

#include <boost/filesystem/path.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// A fresh directory "DSS-%%%%-%%%%-%%%%" (random lower-case hex digits) in the system's temporary
// directory. Throws std::runtime_error "Could not create temporary directory: <path> : <reason>".
boost::filesystem::path createTempDirectory();

// Owns one export's temporary directory. An export that ends normally removes its files and the
// directory itself with removeFiles and remove, which report a failure; when an exception passes
// instead, the destructor removes whatever is left.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const boost::filesystem::path& path() const { return directory; }

    // Writes the file of that plain name in the directory through a binary stream and returns its
    // full path; throws when the name is not a plain file name or the file cannot be written whole.
    boost::filesystem::path writeFile(const std::string& fileName, const std::function<void(std::ostream&)>& writer);

    // Deletes the files in order (a file that is gone already is skipped), then the directory.
    void removeFiles(const std::vector<boost::filesystem::path>& files);
    void remove();

private:
    boost::filesystem::path directory;
    bool removed = false;
};
