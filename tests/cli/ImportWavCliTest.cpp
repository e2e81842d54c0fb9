// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli import-wav run as the built program: a new multisound from audio files, placed into a
// System at the rate that fits, and every refusal leaving DISK as it was.
#include "AudioFixtures.h"
#include "CliRunner.h"
#include "Disk.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<Disk> load(const std::string& path)
{
    auto disk = std::make_unique<Disk>();
    disk->load(path);
    return disk;
}

// Two tones of 4410 frames at 44.1 kHz, named by their keys; with `bright`, noise over the whole
// band rides on them, which only 48 kHz keeps.
std::vector<std::string> writeTones(const fixtures::TempDir& dir, bool bright = false)
{
    // A fixed seed makes the same files in each run. The lambda holds it by reference, so the
    // second tone goes on in the sequence and gets other noise than the first.
    std::uint32_t noise = 1;
    const auto tone = [&](double hz) {
        std::vector<std::int16_t> samples = sineSamples(hz, 44100, 4410);
        if (bright)
            for (auto& s : samples) {
                // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same
                // on every platform with this type.
                noise = noise * 1664525u + 1013904223u;
                // The top 12 bits give 0 to 4095, shifted to -2048 to 2047. Halving the tone first
                // leaves room: the sum stays within -18432 to 18430 and fits 16 bits.
                s = static_cast<std::int16_t>(s / 2 + static_cast<int>(noise >> 20) - 2048);
            }
        return samples;
    };
    WavSpec spec;
    // 441 Hz at 44.1 kHz takes exactly 100 frames per period, and 220.5 Hz takes 200.
    spec.samples = tone(441);
    writeWav(dir.file("Organ A4.wav"), spec);
    spec.samples = tone(220.5);
    writeWav(dir.file("Organ A3.wav"), spec);
    // The higher key comes first on purpose of the checks below: the command has to put the sounds
    // in key order itself.
    return {dir.file("Organ A4.wav"), dir.file("Organ A3.wav")};
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    // a is the function's own copy, so the caller's list stays as it was.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(ImportWavCli, MakesTheDiskAndTheSystemAndPlaysIt)
{
    fixtures::TempDir dir;
    const auto files = writeTones(dir);
    const std::string path = dir.file("new.dssdsk");
    // Neither the file nor the System Main exists yet; the command makes both.
    const CliRun run = runCli(join({"import-wav", path, "Main", "ORGAN"}, files));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Each tone lasts a tenth of a second, so at 16000 Hz it takes 1600 words, 3200 for both, and
    // 262144 - 3200 = 258944 stay free. Room alone does not raise the rate.
    EXPECT_EQ(run.out, "Added ORGAN    (2 sounds, 16000 Hz, 3200 words) to the System Main; 258944 words free.\n")
        << "two tones below 1 kHz: the lowest rate keeps them";

    auto disk = load(path);
    ASSERT_EQ(disk->systems.size(), 1u);
    const System& main = disk->systems[0];
    EXPECT_EQ(main.name, "Main");
    EXPECT_EQ(main.multisoundList, (std::vector<MultisoundListEntry>{{"ORGAN   ", 3200}}));
    EXPECT_EQ(main.programs[0].params[60], 0) << "a new System's programs play its first multisound";
    const Multisound* organ = disk->findMultisound("ORGAN   ");
    ASSERT_NE(organ, nullptr);
    EXPECT_EQ(organ->soundCount(), 2);
    // The parameters hold 17 bytes for the multisound, then 36 for each sound. Byte 1 of a sound
    // is its root key, with C4 as 60, so A3 is 57 and A4 is 69.
    EXPECT_EQ(organ->params[17 + 1], 57) << "A3 first";
    EXPECT_EQ(organ->params[17 + 36 + 1], 69);
    // Byte 35 of a sound holds its rate as a code, not in Hz.
    EXPECT_EQ(organ->params[17 + 35], 2) << "16000 Hz";

    // The same files again make the same multisound: another System shares the pool's copy.
    const CliRun again = runCli(join({"import-wav", path, "Second", "ORGAN", "--rate", "auto"}, files));
    // Spelling out "--rate auto" gives what leaving it out gave. A different result under the same
    // name would have been refused as a name conflict.
    EXPECT_EQ(again.status, 0) << again.err;
    disk = load(path);
    EXPECT_EQ(disk->systems.size(), 2u);
    EXPECT_EQ(disk->multisounds.size(), 1u);
}

TEST(ImportWavCli, AutoPicksTheHighestRateThatFitsAndRefusesWhenNoneDoes)
{
    fixtures::TempDir dir;
    const auto files = writeTones(dir, true); // 9600 words at 48 kHz, 6400 at 32 kHz, 4800, 3200
    const std::string path = dir.file("full.dssdsk");
    {
        Disk disk("Full");
        // The memory holds 0x40000 = 262144 words, so BIG's size is written as what it leaves
        // free.
        disk.addSystem(makeImage("Main", {makeLoopedMultisound("BIG", {0x40000 - 7000})})); // 7000 words free
        disk.addSystem(makeImage("Fuller", {makeLoopedMultisound("BIGGER", {0x40000 - 3000})}));
        disk.save(path);
    }
    const CliRun fits = runCli(join({"import-wav", path, "Main", "ORGAN"}, files));
    EXPECT_EQ(fits.status, 0) << fits.err;
    // The noise asks for 48 kHz, but 9600 words exceed the 7000 free; 32 kHz needs 6400 and leaves
    // 600.
    EXPECT_EQ(fits.out, "Added ORGAN    (2 sounds, 32000 Hz, 6400 words) to the System Main; 600 words free.\n");

    // Taken after the import that succeeded, so it covers both refusals that follow.
    const ByteVector before = fixtures::readFile(path);
    // Even the lowest rate needs 3200 words, just over the 3000 free, so the refusal lists the
    // need at each rate.
    const CliRun none = runCli(join({"import-wav", path, "Fuller", "PIPES"}, files));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "The multisound PIPES    does not fit into the System named Fuller at any rate:\n"
                        "  48000 Hz:    9600 words needed (does not fit)\n"
                        "  32000 Hz:    6400 words needed (does not fit)\n"
                        "  24000 Hz:    4800 words needed (does not fit)\n"
                        "  16000 Hz:    3200 words needed (does not fit)\n"
                        "  words free: 3000 of 262144\n");
    // Main has 600 words left since the first import. With a rate asked for, the message speaks of
    // that rate and not of "any rate".
    const CliRun asked = runCli(join({"import-wav", path, "Main", "PIPES", "--rate", "16000"}, files));
    EXPECT_EQ(asked.status, 1);
    EXPECT_EQ(asked.err.rfind("The multisound PIPES    does not fit into the System named Main at 16000 Hz:\n", 0), 0u)
        << asked.err;
    EXPECT_EQ(fixtures::readFile(path), before);
}

TEST(ImportWavCli, RefusalsLeaveTheDiskAlone)
{
    fixtures::TempDir dir;
    const auto files = writeTones(dir);
    WavSpec spec;
    spec.samples = sineSamples(441, 44100, 100);
    // The name holds no key, and no root key is set in the file, so the root has to come from
    // --root.
    writeWav(dir.file("untitled.wav"), spec);
    // Its name does hold a key, which leaves the rate as the one reason to refuse it.
    WavSpec slow; // 100 Hz: 480 times below 48 kHz, beyond what the converter spans
    slow.rate = 100;
    slow.samples = sineSamples(10, 100, 400);
    writeWav(dir.file("Slow C4.wav"), slow);
    const std::string path = dir.file("d.dssdsk");
    {
        Disk disk("D");
        // Sixteen is the most a System can hold, so one more has to fail by count although there
        // are plenty of words free.
        std::vector<Multisound> sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen.push_back(makeLoopedMultisound("M" + std::to_string(i), {10}));
        disk.addSystem(makeImage("Sixteen", sixteen));
        // This ORGAN differs from the one the tones make. Importing into Other meets the name in
        // the System itself; importing into a new System meets it in the Disk's pool, with another
        // message.
        disk.addSystem(makeImage("Other", {makeLoopedMultisound("ORGAN", {10})}));
        disk.save(path);
    }
    const ByteVector before = fixtures::readFile(path);
    // A System name that is not there, such as New, would be made by the import, while a number
    // such as #9 has to exist already.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {join({"import-wav", path, "New", "ORGAN"}, files),
         "Name conflict when adding System to Disk. A different multisound named ORGAN    is already in the Disk.\n"},
        {join({"import-wav", path, "Other", "ORGAN"}, files),
         "The System named Other already holds a multisound named ORGAN   .\n"},
        {join({"import-wav", path, "Sixteen", "MORE"}, files),
         "The System named Sixteen holds 16 multisounds already, as many as the DSS-1 holds.\n"},
        {join({"import-wav", path, "New", "WHAT?"}, files),
         "The name \"WHAT?\" holds the character '?', which a DSS-1 multisound's name cannot hold: use printable "
         "ASCII other than \", * and ?.\n"},
        {{"import-wav", path, "New", "X", dir.file("untitled.wav")},
         "The root key of " + dir.file("untitled.wav") + " is not known: its file holds no instrument data and its "
         "name no key such as \"C4\" or \"060\". Give one with --root.\n"},
        {{"import-wav", path, "#9", "X", files[0]}, "The Disk has no System number 9 (it holds 2).\n"},
        {{"import-wav", path, "New", "SLOW", dir.file("Slow C4.wav"), "--rate", "48000"},
         "The sampling rate of " + dir.file("Slow C4.wav") + " (100 Hz) is too far from 48000 Hz to convert: the "
         "converter goes at most 256 times up or down.\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_EQ(run.err, c.error);
        // For the rows that name New, equal bytes also show that no empty System was left behind.
        EXPECT_EQ(fixtures::readFile(path), before) << c.error;
    }
    // A file that is not there: the system's reason follows its name.
    const CliRun missing = runCli({"import-wav", path, "New", "X", dir.file("none.wav")});
    EXPECT_EQ(missing.status, 1);
    // The reason after the colon comes from the operating system and varies, so it is not
    // compared.
    EXPECT_TRUE(missing.err.starts_with("Unable to open the audio file " + dir.file("none.wav") + ": ")) << missing.err;
    EXPECT_EQ(fixtures::readFile(path), before);
    // --root places a file whose name holds no key, and wins over a number in a name.
    const CliRun rooted = runCli({"import-wav", path, "New", "X", dir.file("untitled.wav"), "--root", "C#2", "--no-loop"});
    EXPECT_EQ(rooted.status, 0) << rooted.err;
    // C#2 is one above C2, which is 36. The loaded Disk is a temporary that lives to the end of
    // this statement, so the pointer into it must not be kept for later.
    EXPECT_EQ(load(path)->findMultisound("X       ")->params[17 + 1], 37);
    writeWav(dir.file("Kick_01.wav"), spec);
    const CliRun kick = runCli({"import-wav", path, "New", "KICK", dir.file("Kick_01.wav"), "--root", "67"});
    EXPECT_EQ(kick.status, 0) << kick.err;
    // Overruling the number in the name is not worth a warning.
    EXPECT_EQ(kick.err, "");
    EXPECT_EQ(load(path)->findMultisound("KICK    ")->params[17 + 1], 67);
}

TEST(ImportWavCli, WarnsOfWhatItLeavesOutAndUsageErrors)
{
    fixtures::TempDir dir;
    auto files = writeTones(dir);
    WavSpec looped;
    looped.samples = sineSamples(441, 44100, 4410);
    // The root key is written into the file itself, so "looped.wav" needs neither a key in its
    // name nor --root.
    looped.rootKey = 81;
    // The loop's end counts as part of it: frames 0 to 1999 are kept, and 4410 - 2000 = 2410 are
    // left out, the number the warning gives.
    looped.loop = WavLoop{1000, 1999};
    writeWav(dir.file("looped.wav"), looped);
    files.push_back(dir.file("looped.wav"));
    const CliRun run = runCli(join({"import-wav", dir.file("w.dssdsk"), "Main", "ORGAN", "--rate", "24000"}, files));
    EXPECT_EQ(run.status, 0) << run.err;
    // One looping file makes the whole multisound loop, hence the warnings for the two without a
    // loop. They come in key order, A3 before A4, not in the order of the arguments, and the
    // status is still 0.
    EXPECT_EQ(run.err, "warning: Organ A3.wav: it has no loop, but the multisound loops; its sound holds its last sample\n"
                       "warning: Organ A4.wav: it has no loop, but the multisound loops; its sound holds its last sample\n"
                       "warning: looped.wav: the 2410 frames after its loop are left out; a looping sound never plays "
                       "them\n");

    // What the samples show comes after the build: a full-scale square overshoots when resampled.
    WavSpec square;
    // Fifty frames up and fifty down make a 441 Hz square that reaches both ends of the 16-bit
    // range, so there is no headroom for an overshoot.
    for (int i = 0; i < 4410; ++i)
        square.samples.push_back(static_cast<std::int16_t>((i / 50) % 2 == 0 ? 32767 : -32768));
    writeWav(dir.file("Square C4.wav"), square);
    const CliRun lowered = runCli({"import-wav", dir.file("w.dssdsk"), "Main", "SQUARE", dir.file("Square C4.wav")});
    EXPECT_EQ(lowered.status, 0) << lowered.err;
    // The amount depends on the converter's filter, so only the text around it is compared.
    EXPECT_TRUE(lowered.err.starts_with("warning: the level is lowered by ")) << lowered.err;
    EXPECT_TRUE(lowered.err.ends_with(" dB so that no word clips\n")) << lowered.err;
    // Without --gain the level is lowered until nothing clips. With it the gain asked for is kept,
    // and the words that clip are counted and reported instead.
    const CliRun loud =
        runCli({"import-wav", dir.file("w.dssdsk"), "Main", "LOUD", dir.file("Square C4.wav"), "--gain", "+3"});
    EXPECT_EQ(loud.status, 0) << loud.err;
    EXPECT_TRUE(loud.err.starts_with("warning: Square C4.wav: ")) << loud.err;
    EXPECT_TRUE(loud.err.ends_with(" words clip at the gain of +3.0 dB\n")) << loud.err;

    // 44100 is a common rate but none of those offered, 90 is a number outside what --gain takes,
    // and there is a --no-loop but no --loop. The value checks come before f.wav is opened.
    const std::vector<std::vector<std::string>> bad = {
        {"import-wav", "d", "S", "N", "f.wav", "--gain"},
        {"import-wav", "d", "S", "N", "f.wav", "--gain", "loud"},
        {"import-wav", "d", "S", "N", "f.wav", "--gain", "90"},
        {"import-wav", "d", "S", "N"},
        {"import-wav", "d", "S", "N", "f.wav", "--rate", "44100"},
        {"import-wav", "d", "S", "N", "f.wav", "--rate"},
        {"import-wav", "d", "S", "N", "f.wav", "--root", "H9"},
        {"import-wav", "d", "S", "N", "f.wav", "--loop"},
    };
    for (const auto& args : bad) {
        const CliRun usage = runCli(args);
        EXPECT_EQ(usage.status, 2) << args.back();
        // The whole text is compared here, so a change to the command's options has to be made in
        // this test as well.
        EXPECT_EQ(usage.err, "usage: tabrel-cli import-wav DISK SYSTEM NAME FILE... [--rate auto|48000|32000|24000|16000] "
                             "[--root KEY] [--gain DB] [--no-loop]\n");
    }
}
