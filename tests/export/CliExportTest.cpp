// SPDX-License-Identifier: GPL-3.0-or-later
#include "Disk.h"
#include "ExportFixtures.h"
#include "RunProgram.h"
#include "ZipReading.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace {

using CliRun = ProgramRun;

// Runs tabrel-cli with stdout and stderr going to files (so neither is a terminal).
CliRun runCli(const std::vector<std::string>& arguments)
{
    // The arguments go as a list, with no shell in between, so "#1" and paths with special
    // characters need no quoting here, unlike in the tests that go through sh.
    return runProgram(TABREL_CLI, arguments);
}

#ifndef _WIN32
// Inside single quotes a POSIX shell takes spaces, # and $ literally. The text must hold no single
// quote itself, since that would end the quoting.
std::string shellQuoted(const std::string& s)
{
    return "'" + s + "'";
}
#endif

// Each test gets its own folder and a saved Disk with two Systems: Variety is #1 and Nothing,
// which has no multisounds, is #2. That makes #3 the first number out of range.
class CliExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Disk disk("Test Disk");
        disk.addSystem(makeVarietyImage());
        SystemImage empty = makeImage("Nothing", {});
        disk.addSystem(empty);
        disk.save(diskPath);
    }
    ScratchDirectory dir;
    // Initialised from dir, so it has to stay declared after it: members are built in the order of
    // their declaration.
    std::string diskPath = dir.file("test.dssdsk");
};

TEST_F(CliExportTest, ExportsQuietlyToExactlyThePathGiven)
{
    // The target has no extension on purpose: the tool must write to "waves" itself and not to
    // "waves.zip". This run picks the System by number, the next one by name.
    const CliRun wav = runCli({"export-wav", diskPath, "#1", dir.file("waves")});
    EXPECT_EQ(wav.status, 0) << wav.err;
    EXPECT_EQ(wav.err, "");
    EXPECT_EQ(wav.out, "");
    // LoopInfo.txt and one WAV file for each of seven sounds.
    EXPECT_EQ(readZip(dir.file("waves")).size(), 8u);

    const CliRun sf2 = runCli({"export-sf2", diskPath, "Variety", dir.file("fonts.ZIP")});
    EXPECT_EQ(sf2.status, 0) << sf2.err;
    EXPECT_EQ(sf2.err, "");
    // One font per multisound, in System order. The names keep the spaces that fill them up to
    // eight characters, as in "BASS    .sf2".
    EXPECT_EQ(entryNames(readZip(dir.file("fonts.ZIP"))),
              (std::vector<std::string>{"STRINGS1.sf2", "A_B_C_D .sf2", "BASS    .sf2"}));
}

TEST_F(CliExportTest, FailuresExitWithTheMessageAndWriteNothing)
{
#ifndef _WIN32
    // Has to exist before the rows run. Opening a FIFO for writing blocks while nobody reads it,
    // so a tool that simply opened its target would hang here instead of failing.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
#endif
    // Status 1 stands for an export that failed and 2 for a wrong command line. errStart is only
    // the beginning of the expected message, and lines is how many newlines stderr holds in all.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string errStart;
        int lines = 1;
    } rows[] = {
        {"unknown System", {"export-wav", diskPath, "Missing", dir.file("x.zip")}, 1,
         "The System named Missing does not exist on the Disk named Test Disk."},
        {"System number too high", {"export-sf2", diskPath, "#3", dir.file("x.zip")}, 1,
         "The Disk has no System number 3"},
#ifdef _WIN32
        // The system's own words for a folder that is not there follow.
        {"folder missing", {"export-sf2", diskPath, "#1", dir.file("no/x.zip")}, 1,
         "Could not write the ZIP file " + dir.file("no/x.zip") + ": "},
#else
        {"folder missing", {"export-sf2", diskPath, "#1", dir.file("no/x.zip")}, 1,
         "Could not write the ZIP file " + dir.file("no/x.zip") + ": No such file or directory\n"},
        {"target a FIFO", {"export-wav", diskPath, "#1", dir.file("fifo")}, 1,
         "Could not write the ZIP file " + dir.file("fifo") + ": it is a FIFO, not a regular file\n"},
#endif
        {"not a Disk", {"export-wav", dir.file("stdout"), "#1", dir.file("x.zip")}, 1,
         "Unable to load the file. It may be corrupted or it may not be a Tabrel file.\n", 2}, // and the reason
        {"too few arguments", {"export-wav", diskPath, "#1"}, 2, "usage: tabrel-cli export-wav DISK SYSTEM OUT"},
        {"too many arguments", {"export-sf2", "a", "b", "c", "d"}, 2, "usage: tabrel-cli export-sf2 DISK SYSTEM OUT"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const CliRun run = runCli(row.arguments);
        EXPECT_EQ(run.status, row.status);
        // Searching backwards from position 0 can match only at the start, so the result 0 means
        // "begins with errStart".
        EXPECT_EQ(run.err.rfind(row.errStart, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), row.lines) << run.err; // the message alone, no log lines
        // The rows share this target name, so a file left by one of them would also fail those
        // after it.
        EXPECT_FALSE(boost::filesystem::exists(dir.file("x.zip")));
    }
}

TEST_F(CliExportTest, ASystemWithoutMultisoundsGivesNoSoundFontArchiveAndANote)
{
    const CliRun run = runCli({"export-sf2", diskPath, "Nothing", dir.file("x.zip")});
    // Having nothing to export is no failure: the status is 0 and only the warning tells the user.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "warning: The System Nothing holds no multisounds: no SoundFont archive was written.\n");
    EXPECT_FALSE(boost::filesystem::exists(dir.file("x.zip")));
}

#ifndef _WIN32
TEST_F(CliExportTest, AnExceededFileSizeLimitFailsCleanly)
{
    // ulimit -f counts blocks of 512 bytes. The WAV files fit into 4 of them and the archive does
    // not; the SoundFont of STRINGS1 does not fit even in the temporary folder. Either way the
    // export fails with the ZIP file's name and the reason, and leaves nothing behind.
    const std::string temp = dir.file("tmp");
    // Created first because TMPDIR must name an existing folder; it starts empty, which the last
    // check of the loop relies on.
    boost::filesystem::create_directories(temp);
    const struct {
        const char* command;
        std::string after;
    } rows[] = {
        {"export-wav", "\n"},
        {"export-sf2", " (in the temporary folder " + temp + ")\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        // With exec the tool takes the place of the script's shell, so the tool's own exit status
        // becomes that of the script.
        const std::string command = "ulimit -f 4; TMPDIR=" + shellQuoted(temp) + " exec '" + std::string(TABREL_CLI) + "' "
                                    + row.command + " " + shellQuoted(diskPath) + " '#1' " + shellQuoted(dir.file("big.zip"));
        // The command already contains single quotes. Running it from a script file avoids quoting
        // it a second time for the shell that std::system starts.
        writeTextFile(dir.file("limited.sh"), command + "\n");
        const int raw = std::system(("sh " + shellQuoted(dir.file("limited.sh")) + " >'" + out + "' 2>'" + err + "' </dev/null").c_str());
        // A write past the limit raises SIGXFSZ, which by default kills the process. The tool has
        // to outlive it and report the error through its exit status.
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        EXPECT_EQ(readFile(err), "Could not write the ZIP file " + dir.file("big.zip") + ": File too large" + row.after);
        // Looks for the name anywhere in each file name, so a partial file named after the target
        // is caught as well as the target.
        for (const auto& entry : boost::filesystem::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().filename().string().find("big.zip"), std::string::npos) << entry.path();
        EXPECT_TRUE(boost::filesystem::is_empty(temp));
    }
}

TEST_F(CliExportTest, DrawsAProgressBarOnlyOnATerminal)
{
    // script(1) gives the command a terminal; what it wrote there lands in the typescript file.
    const std::string typescript = dir.file("typescript");
    const std::string command = std::string("'") + TABREL_CLI + "' export-wav " + shellQuoted(diskPath) + " '#1' " + shellQuoted(dir.file("t.zip"));
    writeTextFile(dir.file("run.sh"), command + "\n");
    // The option -e makes script return the status of the command it ran, which the check below
    // needs. The path of run.sh stands unquoted because it is already within the single quotes of
    // -c.
    const int raw = std::system(("script -qec 'sh " + dir.file("run.sh") + "' " + shellQuoted(typescript) + " >" + shellQuoted(dir.file("out")) + " 2>&1 </dev/null").c_str());
    // 127 is the shell's status for a command it cannot find.
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) == 127)
        GTEST_SKIP() << "script(1) is not available";
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    const std::string screen = readFile(typescript);
    // One text from each phase: writing the sounds, then packing them.
    EXPECT_NE(screen.find("Writing [STRINGS1]_C2.wav"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Packing LoopInfo.txt"), std::string::npos) << screen;
    EXPECT_EQ(readZip(dir.file("t.zip")).size(), 8u);
}
#endif

TEST_F(CliExportTest, DatesTheFilesInUtcWhereverTheUserIs)
{
#ifdef TABREL_FAKETIME
    // At 20:00 UTC on 5 March it is already 6 March on Kiritimati (UTC+14).
    const std::string command = std::string(TABREL_FAKETIME) + " '2024-03-05 20:00:00 UTC' env TZ=Pacific/Kiritimati '"
                                + TABREL_CLI + "' export-sf2 " + shellQuoted(diskPath) + " '#1' " + shellQuoted(dir.file("dated.zip"));
    ASSERT_EQ(std::system((command + " </dev/null").c_str()), 0);
    const auto entries = readZip(dir.file("dated.zip"));
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        const std::string icrd = "ICRD";
        const std::size_t at = entry.data.find(icrd);
        ASSERT_NE(at, std::string::npos);
        // The text follows the chunk's four-byte name and four-byte size, hence the 8. It is 13
        // characters and a NUL, and the explicit length 14 keeps that NUL in the expected string.
        EXPECT_EQ(entry.data.substr(at + 8, 14), std::string("March 5, 2024\0", 14));
        // The ZIP timestamp too: 2024-03-05, 20 h.
        EXPECT_EQ(entry.dosDate >> 16, (2024u - 1980) << 9 | 3u << 5 | 5u);
        // The hour is in bits 11 to 15 of the DOS stamp. Local time on Kiritimati would give 10
        // here, and day 6 above.
        EXPECT_EQ((entry.dosDate >> 11) & 31, 20u);
    }
#else
    GTEST_SKIP() << "faketime is not installed";
#endif
}

} // namespace
