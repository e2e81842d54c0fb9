// The Disk file reader on arbitrary bytes: decoding, the floppy-or-Disk test and fromBson.
#include "BSONDocument.h"
#include "Disk.h"
#include "DiskFile.h"
#include "FuzzChecks.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    (void)isFloppySystemFile(bytes);
    Disk disk;
    try {
        BSONDocument document;
        document.readFrom(bytes, 0);
        disk.fromBson(document);
    } catch (const std::runtime_error&) {
        return 0; // refused with a message: what a damaged file must get
    }
    checkLoadedDisk(disk);
    return 0;
}
