// SPDX-License-Identifier: GPL-3.0-or-later
// The floppy importer: the first 11979 bytes are the system file, the rest is the ".DMS" file
// of directory entry 0, written into a directory of its own (in lower case when bit 0 of its
// first byte, which the importer does not read, is set).
#include "DiskFile.h"
#include "FloppyImport.h"
#include "FuzzChecks.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory()
    {
        path = std::filesystem::temp_directory_path() / ("tabrel-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScratchDirectory scratch;
    const std::size_t systemSize = std::min(size, kFloppySystemFileSize);
    const ByteVector system(data, data + systemSize);
    const ByteVector dms(data + systemSize, data + size);

    std::string fileName = "ENTRY0.DMS";
    if (systemSize > 1033 && system[1024] > 0) {
        const std::string candidate = floppyFileName(std::string(reinterpret_cast<const char*>(system.data() + 1025), 8));
        if (!findFloppyFile(scratch.path.string() + "/", candidate).empty())
            fileName = candidate;
    }
    if (!dms.empty() && (dms[0] & 1))
        for (char& c : fileName)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto dmsPath = scratch.path / fileName;
    {
        std::ofstream out(dmsPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(dms.data()), static_cast<std::streamsize>(dms.size()));
    }

    Disk disk;
    LoadReport report;
    importFloppySystem(disk, system, scratch.path.string() + "/", "", &report);
    (void)report.lines();
    std::filesystem::remove(dmsPath);
    checkLoadedDisk(disk);
    return 0;
}
