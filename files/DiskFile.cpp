// SPDX-License-Identifier: GPL-3.0-or-later
// Disk::save and Disk::load: the Disk file on disk, and the hand-over of floppy system files.
#include "DiskFile.h"

#include "BSONDocument.h"
#include "BSONDocumentReader.h"
#include "Disk.h"
#include "DiskRules.h"
#include "DiskWriter.h"
#include "FileSource.h"
#include "FloppyImport.h"
#include "InputFile.h"
#include "LoadReportChecks.h"
#include "SafeOutput.h"
#include "Utf8Path.h"

#include <cctype>
#include <new>
#include <stdexcept>

bool isFloppySystemFile(std::span<const std::uint8_t> data)
{
    if (data.size() != kFloppySystemFileSize)
        return false;
    const std::uint32_t size = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    if (size != kFloppySystemFileSize || data[4] != 0x02)
        return true;
    std::string firstKey;
    for (std::size_t i = 5; i < data.size() && firstKey.size() < 24 && std::isalpha(data[i]) && data[i] < 0x80; ++i)
        firstKey.push_back(static_cast<char>(data[i]));
    return firstKey != "Type" && firstKey != "Version";
}

void Disk::save(const std::string& path)
{
    SafeOutputFile file(path);
    writeDiskFile(*this, [&](std::span<const std::uint8_t> bytes) { file.write(bytes); });
    file.commit();
    modified = false;
}

void readDiskFile(Disk& disk, BSONSource& source, LoadReport& report)
{
    BSONDocumentReader reader(source, 0);
    diskRules::DiskContent content;
    diskRules::RuleFailure failure;
    // Each multisound's data is looked at while it is still in the cache.
    LoadReport samples;
    content.afterMultisound = [&](const Multisound& multisound) { flagMultisoundBytesMidiCannotCarry(multisound, "", samples); };
    diskRules::readDisk(reader, content, failure);
    diskRules::fill(disk, std::move(content), failure);
    for (const System& system : disk.systems)
        flagProgramBytesMidiCannotCarry(system, "", report);
    for (auto& problem : samples.problems)
        report.problems.push_back(std::move(problem));
}

namespace {

// After the load of the Disk's own file: its path in filesRead, first, and in its problems.
LoadReport& nameTheFile(LoadReport& report, const std::string& path)
{
    report.filesRead.insert(report.filesRead.begin(), path);
    for (auto& problem : report.problems)
        if (problem.file.empty())
            problem.file = path;
    return report;
}

std::string folderOf(const std::string& path)
{
    std::filesystem::path folder = utf8Path(path).parent_path();
    if (folder.empty())
        folder = std::filesystem::path(".");
    std::string directory = pathUtf8(folder);
    // The system's own separator: a backslash on Windows, as the floppy's files are then named.
    directory.push_back(static_cast<char>(std::filesystem::path::preferred_separator));
    return directory;
}

} // namespace

LoadReport Disk::loadFromBytes(std::span<const std::uint8_t> bytes, const std::string& directory)
{
    LoadReport report;
    try {
        if (bytes.empty())
            throw std::runtime_error("File size is 0");
        if (isFloppySystemFile(bytes)) {
            importFloppySystem(*this, ByteVector(bytes.begin(), bytes.end()), directory, "", &report);
            report.floppy = true;
        } else {
            SpanSource source(bytes);
            readDiskFile(*this, source, report);
        }
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("There is not enough memory to load the file.");
    }
    modified = false;
    return report;
}

LoadReport Disk::load(const std::string& path)
{
    try {
        const InputFile file(path);
        // A floppy system file is told apart by its size and its start before anything streams;
        // so is a Disk file of that size, which is read from the bytes then.
        if (file.size() == kFloppySystemFileSize || file.size() == 0) {
            ByteVector bytes(static_cast<std::size_t>(file.size()));
            file.readAt(0, bytes.data(), bytes.size());
            LoadReport report = loadFromBytes(bytes, folderOf(path));
            return nameTheFile(report, path);
        }
        // A Disk file is read straight from the file: no copy of it is held, and the sample data
        // goes from the file into the multisounds.
        LoadReport report;
        FileSource source(file);
        readDiskFile(*this, source, report);
        modified = false;
        return nameTheFile(report, path);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("There is not enough memory to load the file.");
    }
}
