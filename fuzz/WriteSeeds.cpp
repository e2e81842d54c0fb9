// Writes the seed corpora of the two fuzz targets into DIR/disk and DIR/floppy, from the
// fixtures of the Files tests.
#include "Disk.h"
#include "FileFixtures.h"
#include "FloppyImport.h"

#include <filesystem>
#include <iostream>

using namespace fixtures;

namespace {

ByteVector floppyInput(const FloppySystem& floppy, const ByteVector& dms)
{
    ByteVector input = floppy.bytes();
    input.insert(input.end(), dms.begin(), dms.end());
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tabrel_fuzz_seeds DIR\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "disk");
    std::filesystem::create_directories(root / "floppy");

    Disk empty("Empty");
    writeFile((root / "disk" / "empty").string(), saveToBytes(empty));
    Disk sample("Sample");
    fillSampleDisk(sample);
    writeFile((root / "disk" / "sample").string(), saveToBytes(sample));

    const FloppySystem floppy = sampleFloppy();
    const ByteVector dms = dmsFile({60, 40});
    writeFile((root / "floppy" / "set").string(), floppyInput(floppy, dms));
    writeFile((root / "floppy" / "short-dms").string(), floppyInput(floppy, ByteVector(dms.begin(), dms.begin() + 200)));
    writeFile((root / "floppy" / "no-dms").string(), floppy.bytes());

    // The imported floppy as a Disk file: a Disk seed with floppy-style names.
    const auto scratch = root / "scratch";
    std::filesystem::create_directories(scratch);
    writeFile((scratch / "PNO!1.DMS").string(), dmsFile({60, 40}));
    Disk imported;
    importFloppySystem(imported, floppy.bytes(), scratch.string() + "/", "");
    writeFile((root / "disk" / "imported").string(), saveToBytes(imported));
    std::filesystem::remove_all(scratch);
    return 0;
}
