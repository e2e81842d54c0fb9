#include "TempDirectory.h"

#include "SafeFileNames.h"

#include <boost/filesystem/operations.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = boost::filesystem;

fs::path createTempDirectory()
{
    fs::path p;
    boost::system::error_code error;
    try {
        p = fs::temp_directory_path() / fs::unique_path("DSS-%%%%-%%%%-%%%%");
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error("Could not create temporary directory: " + e.path1().string() + " : " + e.code().message());
    }
    const bool created = fs::create_directories(p, error);
    if (!error && !created)
        error = boost::system::errc::make_error_code(boost::system::errc::file_exists);
    if (error)
        throw std::runtime_error("Could not create temporary directory: " + p.string() + " : " + error.message());
    return p;
}

TempDirectory::TempDirectory() : directory(createTempDirectory()) {}

TempDirectory::~TempDirectory()
{
    if (!removed) {
        boost::system::error_code ignored;
        fs::remove_all(directory, ignored);
    }
}

fs::path TempDirectory::writeFile(const std::string& fileName, const std::function<void(std::ostream&)>& writer)
{
    // Names are made safe before they get here; this keeps every file inside the directory even so.
    if (!isPlainFileName(fileName))
        throw std::runtime_error("Could not write the file " + fileName + " : the name is not a plain file name.");
    const fs::path file = directory / fileName;
    // The standard stream on the native path: Boost's streams open a narrow path on MinGW, which
    // Windows reads in the ANSI code page (a temporary folder under the user name José fails).
    std::ofstream out(std::filesystem::path(file.native()), std::ios::binary | std::ios::trunc);
    if (out)
        writer(out);
    out.close();
    if (!out)
        throw std::runtime_error("Could not write the file " + file.string() + ".");
    return file;
}

void TempDirectory::removeFiles(const std::vector<fs::path>& files)
{
    for (const fs::path& file : files) {
        boost::system::error_code error;
        fs::remove(file, error);
        if (error)
            throw std::runtime_error("Could not delete the temporary file " + file.string() + " : " + error.message());
    }
}

void TempDirectory::remove()
{
    boost::system::error_code error;
    fs::remove(directory, error);
    if (error)
        throw std::runtime_error("Could not delete the temporary directory " + directory.string() + " : " + error.message());
    removed = true;
}
