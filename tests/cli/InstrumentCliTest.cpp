// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli import-sf2, import-sfz and export-sfz run as the built program: a multisound exported
// as a SoundFont or an SFZ archive comes back word for word, with its keys, roots and loops; a
// SoundFont's presets are listed; what fails leaves DISK as it was.
#include "AudioFixtures.h"
#include "CliRunner.h"
#include "Disk.h"
#include "SplitValue.h"
#include "SyntheticSystem.h"
#include "ZipReading.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<Disk> load(const std::string& path)
{
    auto disk = std::make_unique<Disk>();
    disk->load(path);
    return disk;
}

// Three sounds at 24 kHz, looping to their ends (one loop from the sound's first word), with
// their own keys, fine tunes (the lowest among them) and levels, the last not following the keyboard.
Multisound strings()
{
    // A row holds the words, top key, root key, loop start, loop length, flags, fine tune and
    // level. A tune of 64 is in tune, and 0 is the lowest. The flag 0x40 in the last row fixes the
    // pitch. The words add up to 1200.
    return makeMultisound("STRINGS1", {{300, 47, 36, 0, 300, 0x01, 64, 64},
                                       {400, 71, 60, 200, 200, 0x01, 0, 48}, // -51 cents, the lowest
                                       {500, 100, 84, 498, 2, 0x41, 58, 20}}); // one pitch on every key
}

// Every entry of the archive written into the folder; the paths of those with the extension.
std::vector<std::string> unpack(const std::string& zip, const fixtures::TempDir& dir, const std::string& extension)
{
    std::vector<std::string> found;
    for (const ZipEntry& entry : readZip(zip)) {
        const std::string path = dir.file(entry.name);
        // Entries of other kinds are written too: an SFZ file finds its samples by name in its own
        // folder.
        writeBytes(path, entry.data);
        // The size test leaves out an entry whose whole name is the extension.
        if (entry.name.size() > extension.size() && entry.name.ends_with(extension))
            found.push_back(path);
    }
    return found;
}

// The multisound came back: the same words, and per sound the same keys, root, tuning, level,
// length, loop and rate.
void expectSameSounds(const Multisound& back, const Multisound& original)
{
    EXPECT_EQ(back.pcmData(), original.pcmData()) << "word for word";
    // One byte packs both, so a lost loop switch shows here even when the count is right.
    EXPECT_EQ(back.params[15], original.params[15]) << "sound count and loop switch";
    // The loop below reads as many sounds from back as original has, so a differing count has to
    // stop here. ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_EQ(back.soundCount(), original.soundCount());
    for (int i = 0; i < original.soundCount(); ++i) {
        SCOPED_TRACE(i);
        // Skips the multisound's 17 bytes, then 36 bytes for each earlier sound. The names are not
        // compared, as the copies are imported under another one.
        const std::uint8_t* a = back.params.data() + 17 + 36 * i;
        const std::uint8_t* b = original.params.data() + 17 + 36 * i;
        EXPECT_EQ(a[0], b[0]) << "top key";
        EXPECT_EQ(a[1], b[1]) << "root key";
        EXPECT_EQ(a[3], b[3]) << "fine tune";
        EXPECT_EQ(a[4], b[4]) << "level";
        // This and the next two values are spread over several bytes, which readSplitValue puts
        // together.
        EXPECT_EQ(readSplitValue(a + 5), readSplitValue(b + 5)) << "words";
        EXPECT_EQ(readSplitValue(a + 23), readSplitValue(b + 23)) << "loop start";
        EXPECT_EQ(readSplitValue(a + 29), readSplitValue(b + 29)) << "loop length";
        EXPECT_EQ(a[35], b[35]) << "rate";
    }
}

class InstrumentCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        Disk disk("Instruments");
        disk.addSystem(makeImage("Main", {strings()}));
        // Leaves 500 words free, too few for the hand-made SFZ at its lowest rate.
        disk.addSystem(makeImage("Full", {makeLoopedMultisound("BIG", {0x40000 - 500})}));
        disk.save(diskPath);
    }
    // Has to stay above diskPath: members are initialized in the order they are declared, and the
    // path is made from this folder.
    fixtures::TempDir dir;
    std::string diskPath = dir.file("instruments.dssdsk");
};

} // namespace

TEST_F(InstrumentCli, SoundFontExportComesBackWordForWord)
{
    ASSERT_EQ(runCli({"export-sf2", diskPath, "Main", dir.file("fonts.zip")}).status, 0);
    const auto fonts = unpack(dir.file("fonts.zip"), dir, ".sf2");
    // Main holds one multisound, so there is one font. The check has to stop the test, since
    // fonts[0] is used from here on.
    ASSERT_EQ(fonts.size(), 1u);

    // Listing is a form of its own that takes the font and no DISK.
    const CliRun list = runCli({"import-sf2", fonts[0], "--list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "  0   0  STRINGS1\n");

    // 24000 Hz is the sounds' own rate, so nothing is resampled and the words can come back
    // exactly. The new name keeps the lookup below from finding the original.
    const CliRun run = runCli({"import-sf2", diskPath, "Back", fonts[0], "--name", "BACK", "--rate", "24000"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // 300 + 400 + 500 = 1200 words, and 262144 - 1200 = 260944.
    EXPECT_EQ(run.out, "Added BACK     (3 sounds, 24000 Hz, 1200 words) to the System Back; 260944 words free.\n");
    const auto disk = load(diskPath);
    ASSERT_NE(disk->findMultisound("BACK    "), nullptr);
    expectSameSounds(*disk->findMultisound("BACK    "), strings());

    // Without --name, the preset's name; the same name in the same System is refused.
    const CliRun again = runCli({"import-sf2", diskPath, "Main", fonts[0], "--preset", "STRINGS1"});
    EXPECT_EQ(again.status, 1);
    // The name in the message shows that the preset's own was taken.
    EXPECT_EQ(again.err, "The System named Main already holds a multisound named STRINGS1.\n");
    // --preset takes a name, as above, or a number.
    const CliRun missing = runCli({"import-sf2", diskPath, "Other", fonts[0], "--preset", "7"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "The SoundFont " + fonts[0] + " has no preset numbered 7.\n");
}

TEST_F(InstrumentCli, SfzExportComesBackWordForWord)
{
    const CliRun exported = runCli({"export-sfz", diskPath, "Main", dir.file("sfz.zip")});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const auto entries = readZip(dir.file("sfz.zip"));
    // The WAV files are named after the root keys: 36 is C2, 60 is C4 and 84 is C6.
    EXPECT_EQ(entryNames(entries), (std::vector<std::string>{"STRINGS1.sfz", "[STRINGS1]_C2.wav", "[STRINGS1]_C4.wav",
                                                             "[STRINGS1]_C6.wav"}));
    // A region starts one key above the top of the one before: 47 gives 48, 71 gives 72. loop_end
    // is the last frame played, start + length - 1, so 200 + 200 gives 399. Fine tunes 64, 0 and
    // 58 become 0, -51 and -5 cents. One decimal of volume is enough to get the exact level back,
    // as the comparison after the import shows.
    EXPECT_EQ(entries[0].data,
              "// The multisound STRINGS1 of a Korg DSS-1, written by Tabrel.\n"
              "<group>\n"
              "loop_mode=loop_continuous\n"
              "<region> lokey=0 hikey=47 pitch_keycenter=36 tune=0 volume=0 loop_start=0 loop_end=299\n"
              "sample=[STRINGS1]_C2.wav\n"
              "<region> lokey=48 hikey=71 pitch_keycenter=60 tune=-51 volume=-36.6 loop_start=200 loop_end=399\n"
              "sample=[STRINGS1]_C4.wav\n"
              "<region> lokey=72 hikey=100 pitch_keycenter=84 tune=-5 volume=-100.6 pitch_keytrack=0 loop_start=498 loop_end=499\n"
              "sample=[STRINGS1]_C6.wav\n");

    const auto sfz = unpack(dir.file("sfz.zip"), dir, ".sfz");
    ASSERT_EQ(sfz.size(), 1u);
    const CliRun run = runCli({"import-sfz", diskPath, "Back", sfz[0], "--rate", "24000", "--name", "BACK"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto disk = load(diskPath);
    ASSERT_NE(disk->findMultisound("BACK    "), nullptr);
    expectSameSounds(*disk->findMultisound("BACK    "), strings());

    // The WAV files alone carry the root key, the tuning and the loop for samplers (and import-wav).
    const CliRun wav = runCli({"import-wav", diskPath, "Waves", "WAVES", dir.file("[STRINGS1]_C4.wav"),
                               dir.file("[STRINGS1]_C6.wav"), "--rate", "24000"});
    EXPECT_EQ(wav.status, 0) << wav.err;
    // Kept in a variable because waves points into this Disk.
    const auto withWaves = load(diskPath);
    const Multisound* waves = withWaves->findMultisound("WAVES   ");
    ASSERT_NE(waves, nullptr);
    const Multisound original = strings();
    // A word takes two bytes. The first sound's 300 words fill bytes 0 to 599, so the 400 words of
    // the C4 sound are bytes 600 to 1399 of the original, but come first in WAVES.
    EXPECT_EQ(std::vector<std::uint8_t>(waves->pcmData().begin(), waves->pcmData().begin() + 800),
              std::vector<std::uint8_t>(original.pcmData().begin() + 600, original.pcmData().begin() + 1400));
    EXPECT_EQ(waves->params[17 + 36 + 1], 84) << "C6, the fraction below its root read back";
    EXPECT_EQ(readSplitValue(waves->params.data() + 17 + 23), 200);
    // The loop length of the second sound: 17 bytes, 36 for the first sound, then offset 29. The
    // offset 23 above is the loop start.
    EXPECT_EQ(readSplitValue(waves->params.data() + 17 + 36 + 29), 2);

    const CliRun empty = runCli({"export-sfz", diskPath, "#9", dir.file("none.zip")});
    EXPECT_EQ(empty.status, 1);
}

TEST_F(InstrumentCli, HandMadeSfzWithUnknownOpcodesWarnsOnceAndPlans)
{
    WavSpec spec;
    spec.rate = 32000;
    spec.samples = sineSamples(400, 32000, 3200);
    writeWav(dir.file("tone.wav"), spec);
    // The two opcodes set on the group are the ones not carried over. Keys are given by note name
    // here, where the export writes numbers.
    writeBytes(dir.file("Soft Pad.sfz"), "<group> ampeg_attack=0.2 cutoff=800\n"
                                         "<region> sample=tone.wav lokey=c3 hikey=b4 pitch_keycenter=a4 loop_mode=one_shot\n");
    const CliRun run = runCli({"import-sfz", diskPath, "Pads", dir.file("Soft Pad.sfz")});
    EXPECT_EQ(run.status, 0) << run.err;
    // Both opcodes share one warning, and the import still succeeds.
    EXPECT_EQ(run.err, "warning: Soft Pad.sfz: these opcodes are not carried over: ampeg_attack, cutoff\n");
    // Without --name the file's name is used, less its extension; "Soft Pad" fills the eight
    // characters exactly.
    EXPECT_EQ(run.out.rfind("Added Soft Pad (1 sound, ", 0), 0u) << run.out;

    // Nothing fits beside BIG: the plan at each rate, and DISK stays as it was.
    const std::string before = textOfFile(diskPath);
    const CliRun full = runCli({"import-sfz", diskPath, "Full", dir.file("Soft Pad.sfz")});
    EXPECT_EQ(full.status, 1);
    // The warning still comes first when the import then fails.
    EXPECT_EQ(full.err.rfind("warning: ", 0), 0u);
    EXPECT_NE(full.err.find("The multisound Soft Pad does not fit into the System named Full at any rate:\n"),
              std::string::npos)
        << full.err;
    // 3200 frames at 32000 Hz last a tenth of a second, which is 1600 words at 16000 Hz, against
    // 500 free.
    EXPECT_NE(full.err.find("16000 Hz:    1600 words needed (does not fit)"), std::string::npos) << full.err;
    EXPECT_EQ(textOfFile(diskPath), before);
}

TEST_F(InstrumentCli, DamagedFilesAndUsageErrorsChangeNothing)
{
    // The length 12 has to be given because the text holds zero bytes, where a plain C string
    // would end. The size field, lowest byte first, says 16, but only the four letters "sfbk"
    // follow the 8-byte header.
    writeBytes(dir.file("bad.sf2"), std::string("RIFF\x10\x00\x00\x00sfbk", 12));
    const std::string before = textOfFile(diskPath);
    const CliRun bad = runCli({"import-sf2", diskPath, "Main", dir.file("bad.sf2")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "The SoundFont " + dir.file("bad.sf2") + " cannot be read: its RIFF chunk says 16 bytes, but "
                       "the file holds only 4 after its header (the file is cut short).\n");
    // Listing reads the font as well, so it fails on the same damage without a DISK.
    EXPECT_EQ(runCli({"import-sf2", dir.file("bad.sf2"), "--list"}).status, 1);
    EXPECT_EQ(runCli({"import-sfz", diskPath, "Main", dir.file("none.sfz")}).status, 1);
    EXPECT_EQ(textOfFile(diskPath), before);

    // In turn: no font, a rate that is not offered, --preset without its value, and no file to
    // export to. DISK is real here, so the last check would notice a change to it.
    for (const auto& args : std::vector<std::vector<std::string>>{{"import-sf2", diskPath, "Main"},
                                                                  {"import-sfz", diskPath, "Main", "a.sfz", "--rate", "44100"},
                                                                  {"import-sf2", diskPath, "Main", "a.sf2", "--preset"},
                                                                  {"export-sfz", diskPath, "Main"}}) {
        const CliRun usage = runCli(args);
        EXPECT_EQ(usage.status, 2) << args[0];
        EXPECT_EQ(usage.err.rfind("usage: tabrel-cli " + args[0], 0), 0u) << usage.err;
    }
    EXPECT_EQ(textOfFile(diskPath), before);
}
