// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli send --verify, --backup, --programs-only and identify, run as the user runs them,
// against the built-in emulator and (where faults are needed) one behind a pseudo-terminal.
#include "Disk.h"
#include "Dss1Emulator.h"
#include "EmulatorFixture.h"
#include "ProgramsOnlySend.h"
#include "RunProgram.h"
#include "SendBackup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#ifndef _WIN32
#include "EmulatorStreamBridge.h"
#include "PseudoTerminal.h"
#endif

namespace {

namespace fs = std::filesystem;

// Runs the command-line program one command at a time and checks its exit status, its error text,
// the Disk file and what the instrument holds afterwards. Each test has its own temporary folder
// for settings and data, so a send and a later receive in one test meet the same built-in emulator
// memory. Tests that need faults, another channel or a direct look at the instrument's memory run
// an emulator behind a pseudo-terminal and pass its path as both ports. Snapshots of the file or
// the memory must be taken before the command whose effect they judge.
std::string slurp(const fs::path& path)
{
    // Binary mode keeps every byte as stored, so two results can be compared exactly. A file that
    // cannot be opened reads as an empty string, not as an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CliSend : public ::testing::Test {
protected:
    CliSend()
    {
        // The random number and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("tabrel-cli-send-" + std::to_string(std::random_device()()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
    }
    ~CliSend() override { fs::remove_all(dir); }

    ProgramRun run(const std::vector<std::string>& args) const
    {
        // The settings folder stays last in this list, because on Windows both variables are
        // APPDATA.
        return runProgram(TABREL_CLI_PATH, args,
                          {{kDataFolderVariable, (dir / "data").string()}, {kSettingsFolderVariable, (dir / "config").string()}});
    }

    // A Disk file holding one System, "Mine".
    std::string diskWith(SystemImage image, const std::string& file = "mine.dssdsk") const
    {
        // The image is taken by value, so the new name does not reach the caller's copy.
        image.name = "Mine";
        Disk disk("Disk");
        disk.addSystem(image);
        const std::string path = (dir / file).string();
        disk.save(path);
        return path;
    }

    fs::path dir;
};

const std::vector<std::string> kEmulator = {"--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(CliSend, VerifiedBackedUpAndProgramsOnlySendsRoundTrip)
{
    // The built-in emulator starts with the demo; the Disk's System is another.
    const std::string disk = diskWith(makeImage({3000, 500}));
    // Without a terminal to ask on, send needs --yes. The file is both the source of the System
    // and the place where the backup goes.
    ProgramRun r = run(with({"send", disk, "Mine", "--yes", "--backup", "--verify"}, kEmulator));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    {
        // The demo that the instrument held is kept in DISK, named by the time.
        Disk saved;
        saved.load(disk);
        // The backup is appended: "Mine" stays at index 0 and the backup takes index 1.
        ASSERT_EQ(saved.systems.size(), 2u);
        EXPECT_TRUE(std::regex_match(saved.systems[1].name, std::regex("Backup \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")))
            << saved.systems[1].name;
        // A newly made emulator holds the demo, which makes it the reference for what the backup
        // must contain.
        expectSameImage(saved.systemImageAt(1), Dss1Emulator().system());
    }

    // copy-program changes one program; programs-only sends it in a moment and reads it back.
    ASSERT_EQ(run({"copy-program", disk, "Mine", "1", "Mine", "2"}).status, 0);
    const auto started = std::chrono::steady_clock::now();
    // This is accepted only because the first send left the same multisound list in the emulator;
    // with the demo still there it would be refused.
    r = run(with({"send", disk, "Mine", "--yes", "--programs-only", "--verify"}, kEmulator));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // receive gives back exactly the Disk's System, the copied program included.
    ASSERT_EQ(run(with({"receive", disk, "--name", "Back"}, kEmulator)).status, 0);
    Disk saved;
    saved.load(disk);
    ASSERT_EQ(saved.systems.size(), 3u);
    // Index 0 is "Mine", 1 the backup and 2 the System just received.
    expectSameImage(saved.systemImageAt(2), saved.systemImageAt(0));
    // The command counts programs from 1 and the vector from 0, so program 2 is programs[1]. The
    // copy brings its name along, padded to eight characters.
    EXPECT_EQ(saved.systems[2].programs[1].name, "PROG00  ");
}

TEST_F(CliSend, ProgramsOnlyOnAnotherListAndABackupOnAMissingDiskWriteNothing)
{
    // The built-in emulator holds the demo, whose list is not this System's.
    const std::string disk = diskWith(makeImage({3000, 500}));
    const std::string before = slurp(disk);
    ProgramRun r = run(with({"send", disk, "Mine", "--yes", "--programs-only"}, kEmulator));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(kProgramsOnlyRefusedMessage) + "\n");
    // This comparison must come before the receive below, which adds a System to the same file.
    EXPECT_EQ(slurp(disk), before);

    // What the emulator holds is still the demo, byte for byte.
    ASSERT_EQ(run(with({"receive", disk, "--name", "Held"}, kEmulator)).status, 0);
    Disk saved;
    saved.load(disk);
    expectSameImage(saved.systemImage("Held"), Dss1Emulator().system());

    const std::string missing = (dir / "missing.dssdsk").string();
    r = run(with({"send", missing, "#1", "--yes", "--backup"}, kEmulator));
    EXPECT_EQ(r.status, 1);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(r.err.rfind("Unable to load the file.", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(CliSend, UsageErrors)
{
    // Status 2 means a usage error, as against 1 for a command that failed. The Disk "a" need not
    // exist, since the arguments are refused first. An ignored "--verfy" would mean a send without
    // its check.
    for (const auto& args : std::vector<std::vector<std::string>>{{"identify", "extra"},
                                                                  {"identify", "--channel", "3"},
                                                                  {"identify", "--yes"},
                                                                  {"send", "a", "b", "--yes", "--verfy"},
                                                                  {"send", "a", "b", "--json"}})
        EXPECT_EQ(run(args).status, 2) << args[0] << " " << args.back();
    const ProgramRun help = run({"identify", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: tabrel-cli identify [--in NAME] [--out NAME] [--json]\n")) << help.out;
}

#ifndef _WIN32
// An emulator behind a pseudo-terminal, on a channel of the test's choice, with the faults it shows.
struct BridgedEmulator {
    // The channel counts from 0 here and from 1 in the program's output, so 6 is shown as 7.
    explicit BridgedEmulator(std::uint8_t channel = 0) : emulator(channel)
    {
        // Without a pseudo-terminal the path is empty and the bridge is not started; each test
        // then skips itself.
        if (!path.empty())
            bridge.start();
    }
    std::vector<std::string> ports() const { return {"--in", path, "--out", path}; }

    PseudoTerminal pty;
    // Members are initialised in the order of declaration, so pty must stand before path.
    const std::string path = pty.slavePath();
    Dss1Emulator emulator;
    EmulatorStreamBridge bridge{emulator, pty.master()}; // last: stops before the others go
};

TEST_F(CliSend, AVerifyThatFindsAWrongByteFails)
{
    BridgedEmulator instrument;
    if (instrument.path.empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    EmulatorFaults faults;
    // The first multisound has 3000 words: dump 1 carries words 0-1999 and dump 2 words 2000-2999.
    faults.wrongByteStoredFromPcmDump = 2; // words 2000 on of the first multisound
    instrument.emulator.setFaults(faults);
    const std::string disk = diskWith(makeImage({3000, 500}));
    const ProgramRun r = run(with({"send", disk, "Mine", "--yes", "--verify"}, instrument.ports()));
    EXPECT_EQ(r.status, 1);
    // The message counts multisounds from 1, while the generated names count from 0.
    EXPECT_EQ(r.err, "Verify failed: the sample data of multisound 1 (MSOUND0 ) differs from word address 2000 on.\n");
}

TEST_F(CliSend, ABackupThatCannotBeKeptSendsNothing)
{
    // The instrument holds a multisound of a name in the Disk, with other samples: the Disk
    // cannot take it as a backup.
    BridgedEmulator instrument;
    if (instrument.path.empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    SystemImage held = makeImage({3000, 500});
    // Flipping one bit changes the sample data whatever its value was, while the name and length
    // still match those in the Disk.
    held.multisounds[1]->mutablePcmData()[5] ^= 1;
    instrument.emulator.load(held);
    const Memory before = memoryOf(instrument.emulator);
    const std::string disk = diskWith(makeImage({3000, 500}));
    const std::string file = slurp(disk);

    const ProgramRun r = run(with({"send", disk, "Mine", "--yes", "--backup", "--verify"}, instrument.ports()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Name conflict when adding System to Disk. A different multisound named MSOUND1  is already in the "
                     "Disk.\n" + std::string(kBackupFailedLine) + "\n");
    // The backup has to be stored before the first write to the instrument, so its failure leaves
    // the memory as it was.
    EXPECT_TRUE(memoryOf(instrument.emulator) == before);
    EXPECT_EQ(slurp(disk), file);
}

TEST_F(CliSend, ASendThatFailsHalfwayNamesTheBackup)
{
    BridgedEmulator instrument;
    if (instrument.path.empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    const std::string disk = diskWith(makeImage({3000, 500}));
    EmulatorFaults faults;
    // The second sample-data dump of the first multisound and every one after it: refused on every try.
    faults.dataLoadErrorOnDump = FaultStrike::from(3);
    instrument.emulator.setFaults(faults);
    const ProgramRun r = run(with({"send", disk, "Mine", "--yes", "--backup"}, instrument.ports()));
    EXPECT_EQ(r.status, 1);
    // Retries may put warning lines first, so any number of them is allowed before the fixed text.
    EXPECT_TRUE(std::regex_match(r.err, std::regex("(warning: [^\n]*\n)*PCM data send failed\\.\nThe DSS-1 now holds only part of the System\\. "
                                                   "Send the System again to complete it, or send the System \"(Backup [-0-9: ]+)\" "
                                                   "to restore what it held before\\.\n")))
        << r.err;
    Disk saved;
    saved.load(disk);
    ASSERT_EQ(saved.systems.size(), 2u);
    // The pattern above accepts any time; this ties the name in the message to the System really
    // saved.
    EXPECT_NE(r.err.find("\"" + saved.systems[1].name + "\""), std::string::npos);
    expectSameImage(saved.systemImageAt(1), Dss1Emulator().system());
}

TEST_F(CliSend, IdentifyFindsTheChannelAndWritesNothing)
{
    BridgedEmulator instrument(6); // MIDI channel 7
    if (instrument.path.empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    instrument.emulator.load(makeImage({3000, 500}));
    const Memory before = memoryOf(instrument.emulator);
    // Clearing the log here leaves only messages that the two identify commands cause.
    instrument.emulator.clearReceivedLog();

    const auto started = std::chrono::steady_clock::now();
    ProgramRun r = run(with({"identify"}, instrument.ports()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The start and the end of the list are checked here, and the JSON test below covers all 32
    // names. Programs are numbered from 1, multisounds from 0.
    EXPECT_EQ(r.out.rfind("DSS-1 on MIDI channel 7\n\nPrograms:\n  1 \"PROG00  \"\n", 0), 0u) << r.out;
    EXPECT_TRUE(r.out.ends_with("  32 \"PROG31  \"\n\nMultisound list (number, name, length in words):\n"
                                "  0 \"MSOUND0 \" 3000\n  1 \"MSOUND1 \" 500\n"))
        << r.out;

    r = run(with({"identify", "--json"}, instrument.ports()));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string programs;
    // The comma goes before each entry but the first, and numbers below 10 get a zero: k = 3 gives
    // PROG03, k = 10 gives PROG10.
    for (int k = 0; k < 32; ++k)
        programs += std::string(k ? "," : "") + "{\"name\":\"PROG" + (k < 10 ? "0" : "") + std::to_string(k) + "  \"}";
    EXPECT_EQ(r.out, "{\"channel\":7,\"programs\":[" + programs
                         + "],\"multisoundList\":[{\"name\":\"MSOUND0 \",\"length\":3000},"
                           "{\"name\":\"MSOUND1 \",\"length\":500}]}\n");

    EXPECT_TRUE(memoryOf(instrument.emulator) == before);
    // The identity request F0 42 40 F7 has four bytes and is known by byte 2, which is tested
    // first. The list requests carry their kind in byte 4, as in F0 42 36 0B 17 F7 on this
    // channel.
    for (const auto& message : instrument.emulator.receivedLog()) // requests only: identity, name list, list
        EXPECT_TRUE(message.size() >= 3 && (message[2] == 0x40 || message[4] == 0x17 || message[4] == 0x16));
}
#endif

} // namespace
