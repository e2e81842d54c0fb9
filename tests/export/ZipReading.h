// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
// minizip's own file access opens the path with fopen, which Windows reads in the ANSI code
// page; this one opens the UTF-8 path by its wide form.
inline voidpf ZCALLBACK zipReadingOpen(voidpf, const char* path, int)
{
    // A path built from a u8string is taken as UTF-8, while one built from a plain char string
    // would go through the code page. The mode argument is ignored because archives are only read
    // here.
    const std::string text = path;
    return _wfopen(std::filesystem::path(std::u8string(text.begin(), text.end())).c_str(), L"rb");
}
// With an element size of 1, fread returns the number of bytes, which is the count minizip
// expects.
inline uLong ZCALLBACK zipReadingRead(voidpf, voidpf s, void* b, uLong n) { return static_cast<uLong>(std::fread(b, 1, n, static_cast<FILE*>(s))); }
// Fills the write slot of the function table; it reports zero bytes written, which is less than
// any real request.
inline uLong ZCALLBACK zipReadingWrite(voidpf, voidpf, const void*, uLong) { return 0; }
inline long ZCALLBACK zipReadingTell(voidpf, voidpf s) { return std::ftell(static_cast<FILE*>(s)); }
inline long ZCALLBACK zipReadingSeek(voidpf, voidpf s, uLong offset, int origin)
{
    // Translates minizip's origin codes into those of stdio; a value that is neither "current" nor
    // "end" counts as the start of the file.
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    return std::fseek(static_cast<FILE*>(s), static_cast<long>(offset), whence) == 0 ? 0 : -1;
}
inline int ZCALLBACK zipReadingClose(voidpf, voidpf s) { return std::fclose(static_cast<FILE*>(s)); }
inline int ZCALLBACK zipReadingError(voidpf, voidpf s) { return std::ferror(static_cast<FILE*>(s)); }

inline unzFile openZipForReading(const std::string& path)
{
    // The functions must stand in the order of the struct's fields. The last field is the opaque
    // pointer that minizip hands to each callback as its first argument; none of them uses it, so
    // it is null.
    zlib_filefunc_def files{zipReadingOpen, zipReadingRead, zipReadingWrite, zipReadingTell, zipReadingSeek,
                            zipReadingClose, zipReadingError, nullptr};
    return unzOpen2(path.c_str(), &files);
}
#else
inline unzFile openZipForReading(const std::string& path)
{
    return unzOpen(path.c_str());
}
#endif

// An archive read back through minizip's unzip API, an implementation independent of the writer's
// code paths: every entry's data is read in full, which checks its CRC.
struct ZipEntry {
    std::string name;
    unsigned long dosDate = 0;
    int compressionMethod = 0;
    std::string data;
};

// Reads each entry into memory, in the order of the archive's directory. A file that cannot be
// opened, a short read or a wrong checksum throws std::runtime_error, so a returned list stands
// for an archive that was read whole.
inline std::vector<ZipEntry> readZip(const std::string& path)
{
    unzFile archive = openZipForReading(path);
    if (archive == nullptr)
        throw std::runtime_error("unzOpen failed for " + path);
    std::vector<ZipEntry> entries;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info info{};
        char name[512] = {};
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw std::runtime_error("unzGetCurrentFileInfo failed");
        // The date and the method stay as the archive stores them, so that tests can compare the
        // raw numbers; the data is filled in below.
        ZipEntry entry{name, info.dosDate, static_cast<int>(info.compression_method), {}};
        if (unzOpenCurrentFile(archive) != UNZ_OK)
            throw std::runtime_error("unzOpenCurrentFile failed");
        entry.data.resize(info.uncompressed_size);
        // The buffer has the full unpacked size, so one call reads the entry. An error comes back
        // as a negative number, which differs from the size and therefore throws as well.
        const int read = entry.data.empty() ? 0 : unzReadCurrentFile(archive, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        if (read != static_cast<int>(entry.data.size()))
            throw std::runtime_error("short read of " + entry.name);
        // minizip compares the checksum at this call, and only when the entry has been read to its
        // end, so the full read above must come first.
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
