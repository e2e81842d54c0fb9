// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets into DIR/disk, DIR/floppy, DIR/writers, DIR/instruments,
// DIR/audio, DIR/handover and DIR/memory, from the fixtures of the Files, Export and audio import tests.
#include "AudioFixtures.h"
#include "DemoSystem.h"
#include "Disk.h"
#include "FileFixtures.h"
#include "FloppyImport.h"
#include "HandOverMessage.h"
#include "SyntheticSystem.h"

#include <sndfile.h>

#include <filesystem>
#include <iostream>
#include <sstream>

using namespace fixtures;

namespace {

// A writer target's input: two bytes of parameter block size, the block, the sample data.
ByteVector writerInput(const Multisound& m)
{
    // The size goes low byte first: a block of 300 bytes (0x012C) starts the input with 44, 1. Two
    // bytes count up to 65535, so a longer block would be announced by its size modulo 65536 while
    // the insert below still adds it whole.
    ByteVector input = {static_cast<std::uint8_t>(m.params.size()), static_cast<std::uint8_t>(m.params.size() >> 8)};
    input.insert(input.end(), m.params.begin(), m.params.end());
    input.insert(input.end(), m.pcmData().begin(), m.pcmData().end());
    return input;
}

// Joins the two files with no length or mark between them, so whoever splits the input again has
// to know the floppy's size. With an empty dms the result is the floppy's bytes alone, the same as
// the no-dms seed.
ByteVector floppyInput(const FloppySystem& floppy, const ByteVector& dms)
{
    ByteVector input = floppy.bytes();
    input.insert(input.end(), dms.begin(), dms.end());
    return input;
}

// A FLAC file of the samples, as libsndfile writes one (no instrument data).
void writeFlac(const std::string& path, const std::vector<std::int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    // In write mode libsndfile takes rate, channels and format from info, so they are filled in
    // first. When the file cannot be opened, as with a libsndfile built without FLAC, sf_open
    // returns null and this seed is left out while the run goes on.
    if (SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info)) {
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }
}

// One tone serves the looped WAV files, the AIFF and the FLAC, so these seeds differ in their
// container and instrument data rather than in their sound. Only the stereo file has samples of
// its own.
void writeAudioSeeds(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::vector<std::int16_t> tone = sineSamples(441, 22050, 400);
    WavSpec looped;
    looped.rate = 22050;
    looped.samples = tone;
    looped.rootKey = 69;
    looped.pitchFraction = 0x40000000;
    looped.loop = WavLoop{100, 299};
    writeBytes((folder / "smpl-loop.wav").string(), wavBytes(looped));
    // A copy, so that rate, samples, root key and pitch fraction stay those of smpl-loop.wav. The
    // first variant moves only the loop's end, from 299 to 4000; the second moves the start as
    // well.
    WavSpec pastTheEnd = looped;
    pastTheEnd.loop = WavLoop{100, 4000};
    writeBytes((folder / "loop-past-the-end.wav").string(), wavBytes(pastTheEnd));
    pastTheEnd.loop = WavLoop{10000, 20000};
    writeBytes((folder / "loop-beyond-the-end.wav").string(), wavBytes(pastTheEnd));
    // Built afresh instead of copied, so the root key and loop set above do not carry over.
    WavSpec stereo;
    stereo.rate = 48000;
    stereo.channels = 2;
    stereo.samples = sineSamples(220, 48000, 300, 0.5, 2);
    writeBytes((folder / "stereo.wav").string(), wavBytes(stereo));
    AiffSpec aiff;
    aiff.samples = tone;
    aiff.rootKey = 48;
    aiff.detuneCents = -12;
    aiff.loopStart = 50;
    aiff.loopEnd = 350;
    writeBytes((folder / "inst-loop.aiff").string(), aiffBytes(aiff));
    writeFlac((folder / "plain.flac").string(), tone);
}

void writeHandOverSeeds(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    writeBytes((folder / "file").string(), handOverMessage({"/home/user/Disks/Piano.dssdsk"}));
    writeBytes((folder / "none").string(), handOverMessage({}));
    // Names that are easily mishandled, in one message: two that look like command-line options,
    // an empty one that still counts as an entry, and one with letters outside ASCII.
    writeBytes((folder / "several").string(), handOverMessage({"--", "-odd name", "", "Ünïcødé.dssdsk"}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tabrel_fuzz_seeds DIR\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Opening a file for writing does not create its folder, so each folder must exist before its
    // first seed. Folders already there are no error, which lets the program run again over an
    // earlier corpus.
    std::filesystem::create_directories(root / "disk");
    std::filesystem::create_directories(root / "floppy");
    std::filesystem::create_directories(root / "writers");
    std::filesystem::create_directories(root / "instruments");

    // Loops at the edges, an empty loop, a loop past its sound, every rate code, no sounds.
    writeFile((root / "writers" / "variety").string(),
              writerInput(::makeMultisound("STRINGS1", {{30, 47, 36, 0, 30, 0x00, 64, 64}, {40, 71, 60, 12, 20, 0x01, 0, 40},
                                                        {50, 127, 84, 2, 2, 0x42, 127, 127}, {26, 127, 72, 20, 50, 0x83, 70, 20}})));
    // The name holds a dot, a slash, a colon and a closing space, which matter to code that makes
    // file names from it.
    writeFile((root / "writers" / "empty-loop").string(), writerInput(::makeMultisound("A.B/C:D ", {{25, 59, 48, 5, 0, 0x02}}, false)));
    writeFile((root / "writers" / "no-sounds").string(), writerInput(::makeMultisound("NOSOUNDS", {})));

    // The SoundFont export's files, and an SFZ file, for the instrument readers.
    const auto soundFont = [](const Multisound& m) {
        // The export writes to a stream, so it is gathered in memory. A std::string keeps its
        // length apart from its content, so zero bytes in the binary file survive the copy.
        std::ostringstream out;
        m.writeSoundFont(out);
        const std::string text = out.str();
        return ByteVector(text.begin(), text.end());
    };
    writeFile((root / "instruments" / "strings.sf2").string(),
              soundFont(::makeMultisound("STRINGS1", {{30, 47, 36, 0, 30, 0x00, 64, 64}, {40, 71, 60, 12, 20, 0x41, 0, 40}})));
    writeFile((root / "instruments" / "empty.sf2").string(), soundFont(::makeMultisound("NOSOUNDS", {})));
    // The sample name "a b.wav" contains a space, so a reader cannot end a value at the first
    // blank. Keys appear as note names, with a flat and a sharp, and as a plain number.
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
    // Takes the first 200 bytes, so dms must be at least that long; check this when changing the
    // sizes given to dmsFile.
    writeFile((root / "floppy" / "short-dms").string(), floppyInput(floppy, ByteVector(dms.begin(), dms.begin() + 200)));
    writeFile((root / "floppy" / "no-dms").string(), floppy.bytes());

    // The imported floppy as a Disk file: a Disk seed with floppy-style names.
    const auto scratch = root / "scratch";
    // The import is given a folder path as text, with its separator added by hand, so the DMS file
    // has to be on disk first. The folder is removed only after the import and is no part of the
    // corpus.
    std::filesystem::create_directories(scratch);
    writeFile((scratch / "PNO!1.DMS").string(), dmsFile({60, 40}));
    Disk imported;
    importFloppySystem(imported, floppy.bytes(), scratch.string() + "/", "");
    writeFile((root / "disk" / "imported").string(), saveToBytes(imported));
    std::filesystem::remove_all(scratch);

    writeAudioSeeds(root / "audio");
    writeHandOverSeeds(root / "handover");
    // The emulator's memory: the demo System as the emulator keeps it, and a Disk of two Systems,
    // which it refuses.
    std::filesystem::create_directories(root / "memory");
    Disk memory("DSS-1 Emulator");
    SystemImage demo = makeDemoSystem();
    // Set before addSystem, so that the System goes into the Disk under this name.
    demo.name = "Demo";
    memory.addSystem(demo);
    writeFile((root / "memory" / "demo").string(), saveToBytes(memory));
    // The same Disk as the disk/sample seed, so changing how many Systems fillSampleDisk adds also
    // changes what this seed exercises.
    writeFile((root / "memory" / "two-systems").string(), saveToBytes(sample));
    return 0;
}
