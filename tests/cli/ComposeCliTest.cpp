// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli copy-multisound, remove-multisound, copy-program and assign, run as the built program.
#include "CliRunner.h"
#include "Disk.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// System "Keys" lists PIANO and BASS (every program plays BASS); "Pads" lists PAD.
std::string writeDisk(const fixtures::TempDir& dir)
{
    Disk disk("Compose");
    disk.addSystem(makeImage("Keys", {makeLoopedMultisound("PIANO", {100, 50}), makeLoopedMultisound("BASS", {30})}));
    disk.addSystem(makeImage("Pads", {makeLoopedMultisound("PAD", {20})}));
    // Parameters 60 and 61 hold the multisounds of the two oscillators as indexes into the
    // System's own list, counted from 0: in Keys, 0 is PIANO and 1 is BASS.
    for (auto& program : disk.systems[0].programs)
        program.params[60] = program.params[61] = 1;
    // Program 3 (index 2) is the exception: both its oscillators play PIANO, so copying it
    // elsewhere has to bring PIANO along. Stored names are padded with spaces to eight characters.
    disk.systems[0].programs[2].name = "GRAND   ";
    disk.systems[0].programs[2].params[60] = disk.systems[0].programs[2].params[61] = 0;
    const std::string path = dir.file("compose.dssdsk");
    disk.save(path);
    return path;
}

std::unique_ptr<Disk> load(const std::string& path)
{
    // Reads the file anew, so that the checks see what the command wrote and not the object the
    // test built.
    auto disk = std::make_unique<Disk>();
    disk->load(path);
    return disk;
}

} // namespace

TEST(ComposeCli, CopyAssignCopyProgramAndRemoveChangeTheDisk)
{
    fixtures::TempDir dir;
    const std::string path = writeDisk(dir);
    // The order matters: BASS has to be in Pads before it is assigned there, and it has to arrive
    // before PIANO for the indexes checked below. "#2" picks a System by its number, here Pads.
    const std::vector<std::vector<std::string>> steps = {
        {"copy-multisound", path, "Keys", "#2", "BASS"},     // Pads: PAD, BASS
        {"assign", path, "Pads", "1", "BASS", "--osc", "2"}, // program 1 of Pads: PAD and BASS
        {"copy-program", path, "Keys", "3", "Pads", "32"},   // GRAND brings PIANO along
        {"assign", path, "Pads", "2", "BASS"},
        {"remove-multisound", path, "Pads", "PAD"},          // nobody plays it after the assign below
    };
    // Runs the first four steps. The fifth is held back, since it has to be refused first and
    // succeeds only after more assigns.
    for (std::size_t i = 0; i < 4; ++i) {
        const CliRun run = runCli(steps[i]);
        EXPECT_EQ(run.status, 0) << steps[i][0] << ": " << run.err;
        EXPECT_EQ(run.err, "") << steps[i][0];
        // A change that succeeds says nothing on either stream.
        EXPECT_EQ(run.out, "") << steps[i][0];
    }
    auto disk = load(path);
    const System& pads = disk->systems[1];
    EXPECT_EQ(pads.multisoundNames(), (std::vector<std::string>{"PAD     ", "BASS    ", "PIANO   "}));
    EXPECT_EQ(pads.programs[0].params[60], 0);
    // --osc 2 changed the second oscillator alone; the first still plays PAD, index 0. Without
    // --osc, as for program 2 below, both change.
    EXPECT_EQ(pads.programs[0].params[61], 1);
    EXPECT_EQ(pads.programs[1].params[60], 1);
    EXPECT_EQ(pads.programs[1].params[61], 1);
    EXPECT_EQ(pads.programs[31].name, "GRAND   ");
    // The index is translated on copying: PIANO is 0 in Keys but was appended to Pads as its third
    // multisound, so GRAND now says 2.
    EXPECT_EQ(pads.programs[31].params[60], 2);
    EXPECT_EQ(disk->multisounds.size(), 3u) << "one copy of each in the pool";

    // PAD is still played by programs 1 and 3-31; once they play BASS it can go.
    CliRun refused = runCli(steps[4]);
    EXPECT_EQ(refused.status, 1);
    // Searching backwards from position 0 can match at the start alone, so this tests how the
    // message begins. One oscillator is enough to count as playing: program 1 is listed although
    // its second plays BASS.
    EXPECT_EQ(refused.err.rfind("The multisound PAD      cannot be removed from the System named Pads: it is played by "
                                "programs 1 \"!NO-NAME\", 3 \"!NO-NAME\"",
                                0),
              0u)
        << refused.err;
    // Program 32 is left out because it plays PIANO, which the next checks need. A failed assign
    // stops the test, as the removal after it would be refused anyway.
    for (int p = 1; p <= 31; ++p)
        ASSERT_EQ(runCli({"assign", path, "Pads", std::to_string(p), "BASS"}).status, 0) << p;
    const CliRun removed = runCli(steps[4]);
    EXPECT_EQ(removed.status, 0) << removed.err;
    disk = load(path);
    EXPECT_EQ(disk->systems[1].multisoundNames(), (std::vector<std::string>{"BASS    ", "PIANO   "}));
    // With PAD gone from index 0, the later entries move down by one, and the programs' indexes
    // have to follow: PIANO goes from 2 to 1.
    EXPECT_EQ(disk->systems[1].programs[31].params[60], 1) << "PIANO moved up";
    // No System lists PAD any more, so it has left the Disk's pool too.
    EXPECT_EQ(disk->findMultisound("PAD     "), nullptr);
}

TEST(ComposeCli, FailuresExitOneWithTheMessageAndLeaveTheDiskAlone)
{
    fixtures::TempDir dir;
    const std::string path = writeDisk(dir);
    const ByteVector before = fixtures::readFile(path);
    // A name that was not found is quoted as typed ("ORGAN"), one that was found as stored, with
    // its padding ("BASS    "). A DISK that does not exist counts as an empty one called New Disk,
    // so the last row fails on its System.
    const struct {
        std::vector<std::string> args;
        std::string error; // the whole message, or how it starts
    } cases[] = {
        {{"copy-multisound", path, "Keys", "Pads", "ORGAN"}, "The System named Keys has no multisound named ORGAN.\n"},
        {{"copy-multisound", path, "Keys", "Nowhere", "BASS"},
         "The System named Nowhere does not exist on the Disk named Compose.\n"},
        {{"copy-multisound", path, "Keys", "Keys", "BASS"}, "The System named Keys already holds the multisound BASS    .\n"},
        {{"remove-multisound", path, "#1", "BASS"},
         "The multisound BASS     cannot be removed from the System named Keys: it is played by programs 1 \"!NO-NAME\", 2"},
        {{"assign", path, "Keys", "4", "ORGAN"},
         "There is no multisound named ORGAN in the System named Keys or elsewhere on the Disk named Compose.\n"},
        {{"copy-program", path, "Keys", "1", "#3", "1"}, "The Disk has no System number 3 (it holds 2).\n"},
        {{"assign", dir.file("missing.dssdsk"), "Keys", "1", "BASS"},
         "The System named Keys does not exist on the Disk named New Disk.\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0] << " " << c.args[3];
        // Comparing the start lets the row for remove-multisound leave out the rest of its long
        // list of programs.
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
        EXPECT_EQ(fixtures::readFile(path), before) << c.args[0] << " " << c.args[3];
    }
    // This also proves that the failed assign to missing.dssdsk did not create that file.
    EXPECT_EQ(fixtures::filesIn(dir.path()), (std::vector<std::string>{"compose.dssdsk"})) << "nothing left behind";
}

TEST(ComposeCli, UsageErrorsAndHelp)
{
    // Program numbers run from 1 to 32, so 0 and 33 lie just outside, and --osc takes 1 or 2.
    // These are found wrong before DISK is looked at: a missing Disk would give status 1, not 2.
    const std::vector<std::vector<std::string>> bad = {
        {"copy-multisound", "d", "A", "B"},
        {"remove-multisound", "d", "A", "X", "Y"},
        {"copy-program", "d", "A", "0", "B", "1"},
        {"copy-program", "d", "A", "1", "B", "33"},
        {"copy-program", "d", "A", "x", "B", "1"},
        {"assign", "d", "A", "1", "M", "--osc", "3"},
        {"assign", "d", "A", "1", "M", "--osc"},
        {"assign", "d", "A", "1", "M", "--loud"},
    };
    for (const auto& args : bad) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, 2) << args[0] << " " << args.back();
        EXPECT_EQ(run.err.rfind("usage: tabrel-cli " + args[0] + " DISK", 0), 0u) << run.err;
    }
    for (const char* command : {"copy-multisound", "remove-multisound", "copy-program", "assign"}) {
        const CliRun run = runCli({command, "--help"});
        // Help that was asked for goes to standard output with status 0; the usage after an error
        // goes to standard error with status 2.
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(run.out.rfind(std::string("usage: tabrel-cli ") + command + " DISK", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("\n  DISK "), std::string::npos) << run.out; // what DISK is
        EXPECT_EQ(run.err, "");
    }
}

TEST(ComposeCli, NeverWritesAFloppySystemFile)
{
    fixtures::TempDir dir;
    const std::string path = dir.file("SYSTEM.DS1");
    fixtures::writeFile(path, fixtures::sampleFloppy().bytes());
    const ByteVector before = fixtures::readFile(path);
    // Each command that changes a Disk refuses the floppy file and says what to do instead, in
    // words that fit the command.
    const struct {
        // "Piano C4.wav" is not written by this test. The expected message is about the floppy
        // file, so DISK has to be refused before the audio files are opened.
        std::vector<std::string> args;
        const char* advice;
    } rows[] = {
        {{"assign", path, "#1", "1", "#1"}, "assign the multisound there."},
        {{"copy-multisound", path, "#1", "#2", "BASS"}, "copy the multisound there."},
        {{"remove-multisound", path, "#1", "BASS"}, "remove the multisound there."},
        {{"copy-program", path, "#1", "1", "#2", "2"}, "copy the program there."},
        {{"import-wav", path, "#1", "NEW", dir.file("Piano C4.wav")}, "import the audio files into that."},
        {{"receive", path, "--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"}, "receive into that."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[0]);
        const CliRun run = runCli(row.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("The file is a DSS-1 floppy system file, which Tabrel only reads. Convert it to a "
                                       "Disk file first and ")
                               + row.advice + "\n");
        EXPECT_EQ(fixtures::readFile(path), before);
    }
}

TEST(ComposeCli, ChangesToOneDiskAtOnceAllLand)
{
    fixtures::TempDir dir;
    const std::string path = writeDisk(dir);
    // Eight programs copied at once: without the lock from load to save, all but one would be lost.
    std::vector<CliRun> runs(8);
    std::vector<std::thread> commands;
    // q is captured by value because the loop changes it while the threads run. runs has its full
    // size from the start, so the threads write to separate elements and nothing is reallocated
    // under them.
    for (int q = 1; q <= 8; ++q)
        commands.emplace_back([&, q] { runs[static_cast<std::size_t>(q - 1)] = runCli({"copy-program", path, "Keys", "3", "Pads", std::to_string(q)}); });
    // The results and the Disk may be read only after the joins, when the commands have ended.
    for (auto& c : commands)
        c.join();
    for (const auto& r : runs)
        EXPECT_EQ(r.status, 0) << r.err;
    const auto disk = load(path);
    for (int q = 0; q < 8; ++q)
        EXPECT_EQ(disk->systems[1].programs[static_cast<std::size_t>(q)].name, "GRAND   ") << q + 1;
    // Eight copies of GRAND bring PIANO once: those that come later find it in the list.
    EXPECT_EQ(disk->systems[1].multisoundNames(), (std::vector<std::string>{"PAD     ", "PIANO   "}));
}
