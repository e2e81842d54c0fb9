// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets into DIR/disk, DIR/floppy, DIR/writers and
// DIR/instruments, from the fixtures of the Files and Export tests.
#include "Disk.h"
#include "FileFixtures.h"
#include "FloppyImport.h"
#include "SyntheticSystem.h"

#include <filesystem>
#include <iostream>
#include <sstream>

using namespace fixtures;

namespace {

// A writer target's input: two bytes of parameter block size, the block, the sample data.
ByteVector writerInput(const Multisound& m)
{
    ByteVector input = {static_cast<std::uint8_t>(m.params.size()), static_cast<std::uint8_t>(m.params.size() >> 8)};
    input.insert(input.end(), m.params.begin(), m.params.end());
    input.insert(input.end(), m.pcmData.begin(), m.pcmData.end());
    return input;
}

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
    std::filesystem::create_directories(root / "writers");
    std::filesystem::create_directories(root / "instruments");

    // Loops at the edges, an empty loop, a loop past its sound, every rate code, no sounds.
    writeFile((root / "writers" / "variety").string(),
              writerInput(::makeMultisound("STRINGS1", {{30, 47, 36, 0, 30, 0x00, 64, 64}, {40, 71, 60, 12, 20, 0x01, 0, 40},
                                                        {50, 127, 84, 2, 2, 0x42, 127, 127}, {26, 127, 72, 20, 50, 0x83, 70, 20}})));
    writeFile((root / "writers" / "empty-loop").string(), writerInput(::makeMultisound("A.B/C:D ", {{25, 59, 48, 5, 0, 0x02}}, false)));
    writeFile((root / "writers" / "no-sounds").string(), writerInput(::makeMultisound("NOSOUNDS", {})));

    // The SoundFont export's files, and an SFZ file, for the instrument readers.
    const auto soundFont = [](const Multisound& m) {
        std::ostringstream out;
        m.writeSoundFont(out);
        const std::string text = out.str();
        return ByteVector(text.begin(), text.end());
    };
    writeFile((root / "instruments" / "strings.sf2").string(),
              soundFont(::makeMultisound("STRINGS1", {{30, 47, 36, 0, 30, 0x00, 64, 64}, {40, 71, 60, 12, 20, 0x41, 0, 40}})));
    writeFile((root / "instruments" / "empty.sf2").string(), soundFont(::makeMultisound("NOSOUNDS", {})));
    const std::string sfz = "<control> default_path=../\n<global> volume=-6 // comment\n<group> tune=10 /* block */\n"
                            "<region> sample=a b.wav lokey=c2 hikey=db4 pitch_keycenter=C#3 loop_start=1 loop_end=9\n"
                            "<region> sample=x.wav key=60 cutoff=100\n<effect> type=reverb\n#define $X 1\n";
    writeFile((root / "instruments" / "kit.sfz").string(), ByteVector(sfz.begin(), sfz.end()));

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
