// Disk::save and Disk::load: the Disk file on disk, and the hand-over of floppy system files.
#include "DiskFile.h"

#include "BSONDocument.h"
#include "BSONDocumentReader.h"
#include "Disk.h"
#include "DiskRules.h"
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
    std::vector<std::uint8_t> bytes;
    {
        const BSONDocument document = toBson();
        bytes.reserve(document.encodedSize());
        document.writeTo(bytes);
    }
    writeFileAtomically(path, bytes);
    modified = false;
}

namespace {

void readDiskFile(Disk& disk, BSONSource& source, LoadReport& report)
{
    BSONDocumentReader reader(source, 0);
    diskRules::DiskContent content;
    diskRules::RuleFailure failure;
    diskRules::readDisk(reader, content, failure);
    diskRules::fill(disk, std::move(content), failure);
    for (const System& system : disk.systems)
        flagProgramBytesMidiCannotCarry(system, "", report);
    for (const auto& multisound : disk.multisounds)
        flagMultisoundBytesMidiCannotCarry(*multisound, "", report);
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
    std::string directory;
    {
        std::filesystem::path folder = utf8Path(path).parent_path();
        if (folder.empty())
            folder = std::filesystem::path(".");
        directory = pathUtf8(folder);
        directory.push_back('/');
    }
    LoadReport report;
    try {
        const FileBytes file = readFileBytes(path);
        report = loadFromBytes(file.bytes(), directory);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("There is not enough memory to load the file.");
    }
    report.filesRead.insert(report.filesRead.begin(), path);
    for (auto& problem : report.problems)
        if (problem.file.empty())
            problem.file = path;
    return report;
}
