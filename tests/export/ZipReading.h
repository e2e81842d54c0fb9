#pragma once

#include <unzip.h>

#include <stdexcept>
#include <string>
#include <vector>

// An archive read back through minizip's unzip API, an implementation independent of the writer's
// code paths: every entry's data is read in full, which checks its CRC.
struct ZipEntry {
    std::string name;
    unsigned long dosDate = 0;
    int compressionMethod = 0;
    std::string data;
};

inline std::vector<ZipEntry> readZip(const std::string& path)
{
    unzFile archive = unzOpen(path.c_str());
    if (archive == nullptr)
        throw std::runtime_error("unzOpen failed for " + path);
    std::vector<ZipEntry> entries;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info info{};
        char name[512] = {};
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw std::runtime_error("unzGetCurrentFileInfo failed");
        ZipEntry entry{name, info.dosDate, static_cast<int>(info.compression_method), {}};
        if (unzOpenCurrentFile(archive) != UNZ_OK)
            throw std::runtime_error("unzOpenCurrentFile failed");
        entry.data.resize(info.uncompressed_size);
        const int read = entry.data.empty() ? 0 : unzReadCurrentFile(archive, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        if (read != static_cast<int>(entry.data.size()))
            throw std::runtime_error("short read of " + entry.name);
        if (unzCloseCurrentFile(archive) != UNZ_OK) // UNZ_CRCERROR when the data does not match
            throw std::runtime_error("CRC error in " + entry.name);
        entries.push_back(std::move(entry));
    }
    unzClose(archive);
    return entries;
}

inline std::vector<std::string> entryNames(const std::vector<ZipEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}
