// Disk::save and Disk::load: the Disk file on disk, and the hand-over of floppy system files.
#include "DiskFile.h"

#include "AtomicFile.h"
#include "BSONDocument.h"
#include "Disk.h"
#include "DiskBson.h"
#include "FloppyImport.h"
#include "Utf8Path.h"

#include <cctype>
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

LoadReport Disk::load(const std::string& path)
{
    LoadReport report;
    report.filesRead.push_back(path);
    FileBytes file = readFileBytes(path);
    if (file.size == 0)
        throw std::runtime_error("File size is 0");

    if (isFloppySystemFile(file.bytes())) {
        std::filesystem::path folder = utf8Path(path).parent_path();
        if (folder.empty())
            folder = std::filesystem::path(".");
        std::string directory = pathUtf8(folder);
        directory.push_back('/');
        importFloppySystem(*this, ByteVector(file.data.get(), file.data.get() + file.size), directory, "");
        report.floppy = true;
        modified = false;
        return report;
    }

    BSONDocument document;
    document.readFrom(file.bytes(), 0);
    // The file's bytes are not needed once decoded, and the document's sample data moves into
    // the multisounds: a load's peak memory stays near twice the file's size.
    file.data.reset();
    readDiskTakingData(*this, document);
    modified = false;
    return report;
}
