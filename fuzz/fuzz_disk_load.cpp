// SPDX-License-Identifier: GPL-3.0-or-later
// The Disk load on arbitrary bytes, through the real load path: Disk::loadFromBytes, which tells
// a floppy system file from a Disk file and hands the one to the importer (its ".DMS" files are
// looked for in an empty folder) and reads the other with the codec's reader. Whatever the load
// makes of a Disk file, two other readings must make the same of it, the same Disk or the same
// message: the file streamed from disk through a window of a size the input picks (as Disk::load
// streams it), the document tree with Disk::fromBson, and the reading of Open, which leaves the
// sample data in the file and reads each multisound's when it is asked for (DiskCatalog).
#include "BSONDocument.h"
#include "DiskCatalog.h"
#include "Disk.h"
#include "DiskFile.h"
#include "FileSource.h"
#include "FuzzChecks.h"
#include "InputFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include <unistd.h>

namespace {

std::string emptyFolder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tabrel-fuzz-load-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

// The document tree's reading of a Disk file: the saved bytes of the Disk, or the message.
std::pair<std::optional<std::vector<std::uint8_t>>, std::string> throughTheTree(const std::vector<std::uint8_t>& bytes)
{
    try {
        if (bytes.empty())
            throw std::runtime_error("File size is 0");
        BSONDocument document;
        document.readFrom(bytes, 0);
        Disk disk;
        disk.fromBson(document);
        std::vector<std::uint8_t> saved;
        disk.toBson().writeTo(saved);
        return {saved, ""};
    } catch (const std::runtime_error& e) {
        return {std::nullopt, e.what()};
    }
}

using Outcome = std::pair<std::optional<std::vector<std::uint8_t>>, std::string>;

// The bytes streamed from a file, through a window and a direct-read size that the input picks.
Outcome throughAFile(const std::vector<std::uint8_t>& bytes)
{
    const std::string path = emptyFolder() + "input.dssdsk";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        const InputFile file(path);
        FileSource source(file, 1 + bytes.size() % 61, 1 + bytes.size() % 127);
        Disk disk;
        LoadReport report;
        readDiskFile(disk, source, report);
        std::vector<std::uint8_t> saved;
        disk.toBson().writeTo(saved);
        return {saved, ""};
    } catch (const std::runtime_error& e) {
        return {std::nullopt, e.what()};
    }
}

// The structure read from the file that throughAFile wrote, then every multisound's sample data
// read from it as the Disk is written out.
Outcome throughTheCatalog()
{
    try {
        DiskCatalog catalog(emptyFolder() + "input.dssdsk");
        std::vector<std::uint8_t> saved;
        catalog.disk().toBson().writeTo(saved);
        return {saved, ""};
    } catch (const std::runtime_error& e) {
        return {std::nullopt, e.what()};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    const bool floppy = isFloppySystemFile(bytes);
    Disk disk;
    std::optional<std::vector<std::uint8_t>> loaded;
    std::string message;
    try {
        const LoadReport report = disk.loadFromBytes(bytes, emptyFolder());
        if (report.floppy != floppy)
            std::abort();
        loaded.emplace();
        disk.toBson().writeTo(*loaded);
    } catch (const std::runtime_error& e) {
        message = e.what(); // refused with a message: what a damaged file must get
    }
    if (loaded)
        checkLoadedDisk(disk);
    if (!floppy) {
        const auto tree = throughTheTree(bytes);
        if (tree.first != loaded || tree.second != message) {
            std::fprintf(stderr, "The load and the document tree disagree: \"%s\" against \"%s\".\n", message.c_str(),
                         tree.second.c_str());
            std::abort();
        }
        if (!bytes.empty()) {
            const auto streamed = throughAFile(bytes);
            if (streamed.first != loaded || streamed.second != message) {
                std::fprintf(stderr, "The load from bytes and from the file disagree: \"%s\" against \"%s\".\n", message.c_str(),
                             streamed.second.c_str());
                std::abort();
            }
            const auto opened = throughTheCatalog();
            if (opened.first != loaded || opened.second != message) {
                std::fprintf(stderr, "The load and Open's reading disagree: \"%s\" against \"%s\".\n", message.c_str(),
                             opened.second.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
