// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli's contract, run as the user runs it: help per command, the lock of commands that
// change a Disk, the check before a receive, declining a send, names on standard error, warnings.
#include "Disk.h"
#include "DiskFileLock.h"
#include "FileFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace fixtures;

namespace {

using CliRun = ProgramRun;

#ifndef _WIN32
// Runs the built program in real processes and checks what a user gets from it: exit status, both
// outputs and the files left behind. Most tests start it directly through the fixture's run; those
// that need a terminal write a shell line to a script file and start that under script(1), which
// records the screen. Tests that need a Disk with a System first receive one from the built-in
// emulator, so no instrument has to be connected. The lock tests also take a DiskFileLock in the
// test's own process, to stand in for another command at work.
std::string shellQuoted(const std::string& text)
{
    std::string result = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}
#endif

// Its callers are compiled for POSIX only, so on Windows it would otherwise draw an
// unused-function warning.
[[maybe_unused]] std::string slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> systemsOf(const std::string& path)
{
    Disk disk;
    disk.load(path);
    return disk.systemNames();
}

class CliContract : public ::testing::Test {
protected:
    // The program with these arguments, and neither the user's settings nor the built-in
    // emulator's memory file.
    CliRun run(const std::vector<std::string>& args) const
    {
        return runProgram(TABREL_CLI, args, {{kDataFolderVariable, dir.file("data")}, {kSettingsFolderVariable, dir.file("config")}});
    }
#ifndef _WIN32
    // The same surroundings as run gives, written as a line for sh: the two assignments before the
    // program's name hold for that one command.
    std::string command(const std::vector<std::string>& args) const
    {
        std::string line = "XDG_CONFIG_HOME=" + shellQuoted(dir.file("config")) + " XDG_DATA_HOME="
                           + shellQuoted(dir.file("data")) + " " + shellQuoted(TABREL_CLI);
        for (const auto& arg : args)
            line += " " + shellQuoted(arg);
        return line;
    }
    // The result of std::system is a wait status, so the exit code has to be taken out of it. A
    // shell ended by a signal gives -1; 127 is the shell's code for a command it did not find,
    // which the callers use to skip.
    static int status(const std::string& shell)
    {
        const int raw = std::system(shell.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
#endif
    // Appends the port options at the end, so the arguments passed in must not contain "--": what
    // follows that is no longer read as options.
    std::vector<std::string> emulator(std::vector<std::string> args) const
    {
        args.insert(args.end(), {"--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"});
        return args;
    }

    // GoogleTest builds a new fixture object for each test, so file names and the program's
    // settings are not carried from one test to the next, while the runs within a test share them.
    TempDir dir;
};

TEST_F(CliContract, CommandHelpPrintsThatCommandsUsage)
{
    const struct {
        const char* command;
        const char* usage;
    } commands[] = {
        {"info", "tabrel-cli info FILE [--json]"},
        {"convert", "tabrel-cli convert IN OUT"},
        {"export-wav", "tabrel-cli export-wav DISK SYSTEM OUT"},
        {"export-sf2", "tabrel-cli export-sf2 DISK SYSTEM OUT"},
        {"devices", "tabrel-cli devices"},
        {"receive", "tabrel-cli receive DISK [--in NAME] [--out NAME] [--channel N] [--name SYSTEM_NAME]"},
        {"send", "tabrel-cli send DISK SYSTEM [--in NAME] [--out NAME] [--channel N] [--yes] [--verify] [--backup] "
                 "[--programs-only]"},
        {"identify", "tabrel-cli identify [--in NAME] [--out NAME] [--json]"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const CliRun r = run({c.command, "--help"});
        EXPECT_EQ(r.status, 0);
        // The blank line is part of the match, so an option added to a usage line fails here until
        // the table has it too.
        EXPECT_TRUE(r.out.starts_with(std::string("usage: ") + c.usage + "\n\n")) << r.out;
        EXPECT_EQ(r.err, "");
    }
    // Also after other arguments: nothing runs.
    const CliRun r = run({"receive", dir.file("never.dssdsk"), "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.dssdsk")));
}

// Every command that the program's usage lists explains, in its help, each argument and option of
// its usage line, each on a line of its own followed by what it means.
TEST_F(CliContract, EveryCommandsHelpDescribesEachArgumentAndOption)
{
    const CliRun usage = run({"--help"});
    ASSERT_EQ(usage.status, 0);
    std::istringstream lines(usage.out);
    std::string line;
    std::size_t commands = 0;
    while (std::getline(lines, line)) {
        const auto at = line.find("tabrel-cli ");
        // Passes over lines that name no command, and the line about help itself.
        if (at == std::string::npos || line.find("COMMAND --help") != std::string::npos)
            continue;
        // 11 is the length of "tabrel-cli ", so the words start with the command's name.
        std::istringstream words(line.substr(at + 11));
        std::string command, word;
        words >> command;
        SCOPED_TRACE(command);
        const CliRun help = run({command, "--help"});
        ASSERT_EQ(help.status, 0);
        ++commands;
        bool inOption = false; // within "[--option VALUE]": only the option is looked for
        // Reading stops at a "|", so what a usage line lists after it is not looked up.
        while (words >> word && word != "|") {
            const bool opens = word.starts_with("[");
            const bool closes = word.find(']') != std::string::npos;
            // For "[--in NAME]", the word "[--in" opens the option and is looked up, then "NAME]"
            // is skipped here and closes it. "[--yes]" opens and closes in one word, so the next
            // word is looked up again.
            if (inOption && !opens) {
                inOption = !closes;
                continue;
            }
            inOption = opens && !closes;
            word.erase(0, word.find_first_not_of('['));
            // Cuts at the first bracket or dot: "--json]" becomes "--json" and "SOURCE..." becomes
            // "SOURCE".
            word = word.substr(0, word.find_first_of("]."));
            // "  --rate auto|...   The new multisound's ...": the entry, then words that explain it.
            const auto entry = help.out.find("\n  " + word);
            ASSERT_NE(entry, std::string::npos) << word << "\n" << help.out;
            // The search starts one past the entry's own line end, or it would find the entry
            // itself. Any line indented by two spaces or more ends the entry, a wrapped one too,
            // so the first line alone has to be long enough.
            const auto end = help.out.find("\n  ", entry + 1);
            // The length counts the line end and the indent as well: "--json" has 6 characters, so
            // its entry must be longer than 36.
            EXPECT_GT((end == std::string::npos ? help.out.size() : end) - entry, word.size() + 30) << word;
        }
    }
    // If the usage changed so that the loop matched no lines, nothing would be checked; this lower
    // limit makes that fail. New commands may raise the number.
    EXPECT_GE(commands, 19u);
}

// The cases run in order on one Disk: the first makes it, with a System named -h, and the plan
// cases after it read it.
TEST_F(CliContract, AHelpThatIsAnOptionsValueIsThatValue)
{
    const std::string disk = dir.file("named.dssdsk");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        // Kept apart from the status, because a run that takes -h as a value also exits with 0 but
        // prints no usage.
        bool help; // usage on standard output
    } cases[] = {
        {"a System named -h", emulator({"receive", disk, "--name", "-h"}), 0, false},
        {"that System after --", {"plan", disk, "--", "-h"}, 0, false},
        {"a name beginning with - that is no option, without --", {"plan", disk, "-x"}, 2, false},
        {"help before --", {"plan", disk, "--help", "--", "-h"}, 0, true},
        {"a value after =", {"render", disk, "#1", "M", "C4", dir.file("o.wav"), "--seconds=--help"}, 2, false},
        {"help after an option's value", emulator({"receive", dir.file("never.dssdsk"), "--name", "X", "--help"}), 0, true},
        {"seconds of --help", {"render", disk, "#1", "M", "C4", dir.file("o.wav"), "--seconds", "--help"}, 2, false},
        {"an oscillator -h", {"assign", disk, "#1", "1", "M", "--osc", "-h"}, 2, false},
        {"send has no --name", {"send", disk, "#1", "--name", "-h"}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.rfind("usage: ", 0) == 0, c.help) << r.out;
        // Standard error must be empty exactly when the status is 0, so a refused value has to be
        // explained there.
        EXPECT_EQ(r.err.empty(), c.status == 0) << r.err; // the value's own error when it is no value
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.dssdsk")));
    Disk result;
    result.load(disk);
    // A single System shows that the later cases added nothing to the Disk.
    EXPECT_EQ(result.systemNames(), std::vector<std::string>{"-h"});
}

TEST_F(CliContract, ConcurrentReceivesIntoOneDiskBothLand)
{
    const std::string disk = dir.file("shared.dssdsk");
    ASSERT_EQ(run(emulator({"receive", disk})).status, 0);
    // Four at once: without the lock from load to save, all but one System would be lost.
    std::vector<CliRun> runs(4);
    std::vector<std::thread> commands;
    for (auto& r : runs)
        commands.emplace_back([&] { r = run(emulator({"receive", disk})); });
    for (auto& c : commands)
        c.join();
    for (const auto& r : runs)
        EXPECT_EQ(r.status, 0) << r.err;
    Disk result;
    result.load(disk);
    // The numbers run on without a gap or a repeat only if each receive loaded what the one before
    // it had saved. The order in which the four ran does not matter.
    EXPECT_EQ(result.systemNames(), (std::vector<std::string>{"New System 1", "New System 2", "New System 3",
                                                              "New System 4", "New System 5"}));
}

// A command making one new Disk (a receive, for minutes) holds that file only: converts into
// other new files of the folder go ahead, at once and all together, and one into the file it
// makes is told whose it is.
TEST_F(CliContract, ANewDiskBeingMadeHoldsOnlyItselfNotItsFolder)
{
    const std::string in = dir.file("in.dssdsk");
    ASSERT_EQ(run(emulator({"receive", in})).status, 0);
    const std::string made = dir.file("receiving.dssdsk");
    // Locks a path where no file exists yet, as a command making a new Disk does.
    DiskFileLock receiving(made);
    // Without the lock in hand, the converts would succeed anyway and the test would show nothing.
    ASSERT_TRUE(receiving.held());

    std::vector<CliRun> runs(16);
    std::vector<std::thread> commands;
    // k is captured by value because the loop goes on counting while the threads run; by reference
    // they could write to the wrong element.
    for (std::size_t k = 0; k < runs.size(); ++k)
        commands.emplace_back([&, k] { runs[k] = run({"convert", in, dir.file("out" + std::to_string(k) + ".dssdsk")}); });
    for (auto& c : commands)
        c.join();
    for (const auto& r : runs)
        EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(systemsOf(dir.file("out6.dssdsk")), systemsOf(in));

    // A convert is turned away at once with a message, where a receive waits for the lock, as the
    // next test shows.
    const CliRun r = run({"convert", in, made});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The Disk file " + made + " is being changed by tabrel-cli. Save again once it has finished.\n");
    // Neither the lock nor the refused convert may leave a file under the Disk's name.
    EXPECT_FALSE(std::filesystem::exists(made));
}

// script(1) and sh are POSIX's.
#ifndef _WIN32
TEST_F(CliContract, AReceiveWaitingForAnotherProcesssLockSaysSoOnATerminalOnly)
{
    const std::string disk = dir.file("busy.dssdsk");
    ASSERT_EQ(run(emulator({"receive", disk})).status, 0);
    const std::string waiting = "Waiting for " + disk + ", which another tabrel-cli is changing...";
    // script(1) gives the command a terminal; without one, standard error is a file.
    std::ofstream(dir.file("run.sh")) << command(emulator({"receive", disk})) << "\n";
    const struct {
        const char* name;
        // In the script(1) case, -e hands on the exit status of the command inside; without it the
        // check for 0 would say nothing about the receive.
        std::string shell;
        std::string file; // what to read back
    } cases[] = {
        {"terminal", "script -qec " + shellQuoted("sh " + dir.file("run.sh")) + " " + shellQuoted(dir.file("typescript"))
                         + " >" + shellQuoted(dir.file("out")) + " 2>&1 </dev/null",
         dir.file("typescript")},
        {"no terminal", "sh " + shellQuoted(dir.file("run.sh")) + " >" + shellQuoted(dir.file("out")) + " 2>" + shellQuoted(dir.file("err")) + " </dev/null",
         dir.file("err")},
    };
    std::size_t systems = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held through a pointer so that the other thread can let go of it while this one is
        // blocked in status.
        auto held = std::make_unique<DiskFileLock>(disk);
        ASSERT_TRUE(held->held());
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            held.reset();
        });
        const auto started = std::chrono::steady_clock::now();
        const int s = status(c.shell);
        const auto took = std::chrono::steady_clock::now() - started;
        // Must come before the skip below, which returns from the test: destroying a thread that
        // was not joined ends the whole program.
        release.join();
        if (s == 127)
            GTEST_SKIP() << "script(1) is not available";
        EXPECT_EQ(s, 0);
        // The lock is let go after 1500 ms, but the clock starts a little after that thread does,
        // so 100 ms are allowed for the difference.
        EXPECT_GE(took, std::chrono::milliseconds(1400)) << "did not wait for the lock";
        const std::string shown = slurp(c.file);
        if (std::string(c.name) == "terminal") {
            EXPECT_NE(shown.find("]   0% " + waiting), std::string::npos) << shown;
            EXPECT_NE(shown.find("% Done"), std::string::npos) << shown;
        } else {
            // Without a terminal, neither the waiting message nor any progress may reach standard
            // error.
            EXPECT_EQ(shown, "");
        }
        Disk result;
        result.load(disk);
        // Counts up before comparing: the Disk starts with one System, so two are expected after
        // the first case and three after the second.
        EXPECT_EQ(result.systems.size(), ++systems);
    }
}
#endif

TEST_F(CliContract, ReceiveChecksThatTheDiskCanBeWrittenBeforeTheTransfer)
{
    // An ordinary file used as a folder makes the path impossible to write for any user. A folder
    // without write permission would not stop root.
    writeFile(dir.file("plain"), {1});
    // The device does not exist either: the Disk's problem is found first, before any MIDI.
    const CliRun r = run({"receive", dir.file("plain") + "/d.dssdsk", "--in", "No Such Port", "--out", "No Such Port"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Unable to write the file " + dir.file("plain") + "/d.dssdsk: ", 0), 0u) << r.err;
}

#ifndef _WIN32
TEST_F(CliContract, DecliningSendSaysNothingWasSent)
{
    const std::string disk = dir.file("send.dssdsk");
    ASSERT_EQ(run(emulator({"receive", disk})).status, 0);
    // script(1) gives the command a terminal to ask on; "n" declines.
    const std::string typescript = dir.file("typescript");
    std::ofstream(dir.file("run.sh")) << command(emulator({"send", disk, "#1"})) << "\n";
    // The answer travels through script(1) to the command's terminal. A pipeline's status is that
    // of its last command, so -e brings the send's own status here.
    const int s = status("printf 'n\\n' | script -qec " + shellQuoted("sh " + dir.file("run.sh")) + " " + shellQuoted(typescript)
                         + " >" + shellQuoted(dir.file("out")) + " 2>&1");
    if (s == 127)
        GTEST_SKIP() << "script(1) is not available";
    EXPECT_EQ(s, 1);
    const std::string screen = slurp(typescript);
    // Searched for rather than compared whole, since the recording also holds whatever else
    // appeared on the terminal.
    EXPECT_NE(screen.find("Are you sure you want to Send? [y/N]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Nothing was sent."), std::string::npos) << screen;
}
#endif

TEST_F(CliContract, NamesOnStandardErrorAreEscapedAsInfoEscapesThem)
{
    Disk disk("Evil\x1B]0;pwned\x07");
    disk.save(dir.file("evil.dssdsk"));
    // The System does not exist, so the error has to quote two names from different places: one
    // from the arguments, one read from the Disk file.
    const CliRun r = run({"export-wav", dir.file("evil.dssdsk"), "Sys\x1B[2J", dir.file("x.zip")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The System named Sys\\u001B[2J does not exist on the Disk named Evil\\u001B]0;pwned\\u0007.\n");
}

// What a terminal would obey: bytes below 0x20 but the line end, DEL, the C1 controls as UTF-8
// and the bidirectional controls.
bool obeyedByATerminal(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed, and then each byte of a UTF-8 character would be negative and count
        // as below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && i + 1 < text.size() && (text[i + 1] & 0xE0) == 0x80))
            return true;
    }
    for (const char* bidi : {"\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x80\x8F", "\xD8\x9C"})
        if (text.find(bidi) != std::string::npos)
            return true;
    return false;
}

TEST_F(CliContract, NamesAndPathsCannotSplitOrForgeALineOrDriveTheTerminal)
{
    // A floppy set whose directory names a line end, a CSI as UTF-8 and a right-to-left override:
    // their files are missing, and each warning stays one line.
    FloppySystem floppy;
    floppy.slotNames = {{0, "A       "}};
    // Both names fill eight bytes; the second is three for the override, X, two for the CSI, then
    // 2J. The literal is split before "2J" because a hex escape takes in every hex digit that
    // follows, so the 2 would join \x9B.
    floppy.directory = {{"GO\nNE   ", 5}, {"\xE2\x80\xAE" "X\xC2\x9B" "2J", 5}};
    writeFile(dir.file("SYS.DS1"), floppy.bytes());
    const CliRun info = run({"info", dir.file("SYS.DS1")});
    EXPECT_EQ(info.status, 0) << info.err;
    const std::string folder = dir.file("X").substr(0, dir.file("X").size() - 1); // with its separator
    const std::string kept = "; kept: a multisound without sounds or samples\n";
    const std::string odd = folder + "\\u202EX\\u009B2J.DMS";
#ifdef _WIN32
    const std::string first = dir.file("SYS.DS1") + ": the directory entry 1 names its multisound file \"GO\\u000ANE.DMS\", which Windows"
                              " cannot open: its file names cannot hold * : < > | \" ? or control characters";
#else
    const std::string first = folder + "GO\\u000ANE.DMS: the multisound file is missing";
#endif
    // The second entry gets two warnings. Its name starts with 0xE2, and a MIDI data byte goes no
    // higher than 0x7F; the line end in the first name is 0x0A and can be sent.
    EXPECT_EQ(info.err, "warning: " + first + kept + "warning: " + odd + ": the multisound file is missing" + kept + "warning: " + odd
                            + ": The multisound \\u202EX\\u009B2J holds the byte 0xE2 at byte 1 of its parameter block, which MIDI"
                              " cannot carry; kept: the data as it is; Send refuses it\n");
    EXPECT_FALSE(obeyedByATerminal(info.out)) << info.out;

    Disk disk("D");
    disk.save(dir.file("d.dssdsk"));
    const struct {
        std::vector<std::string> args;
        std::string err; // how its first line starts
        int status;
    } cases[] = {
        // render echoes its arguments, escaped.
        {{"render", dir.file("d.dssdsk"), "#1", "M", "\x1B[2J\x07", dir.file("o.wav")},
         "tabrel-cli render: KEY is a MIDI note number 0-127 or a note name such as C4, F#2 or Bb3 (C4 = 60), not \"\\u001B[2J\\u0007\".", 2},
        {{"render", dir.file("d.dssdsk"), "#1", "M", "C4", dir.file("o.wav"), "--seconds", "1\n\xE2\x80\xAE"},
         "tabrel-cli render: --seconds takes a number of seconds from 0 to 60, not \"1\\u000A\\u202E\".", 2},
        {{"ev\nil\xC2\x9B"}, "tabrel-cli: unknown command 'ev\\u000Ail\\u009B'", 2},
        // A path in a message: its line end escaped, the message one line.
        {{"convert", dir.file("d.dssdsk"), folder + "no\nsuch/x.dssdsk"}, "Unable to write the file " + folder + "no\\u000Asuch/x.dssdsk: ", 1},
        {{"export-wav", dir.file("d.dssdsk"), "S\xE2\x80\xAEys", dir.file("x.zip")},
         "The System named S\\u00E2\\u0080\\u00AEys does not exist on the Disk named D.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        // Compares no further than the first line end, so a raw line break inside the message cuts
        // the text short and fails the case. Where there is no line end, the expected length
        // decides.
        EXPECT_EQ(r.err.substr(0, std::min(r.err.find('\n'), c.err.size())), c.err);
        EXPECT_FALSE(obeyedByATerminal(r.err)) << r.err;
    }
    // A message's own line break stays: the load error and its reason, on two lines.
    const CliRun missing = run({"info", dir.file("gone\n.dssdsk")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Unable to load the file. It may be corrupted or it may not be a Tabrel file.\nUnable to open the file. ", 0), 0u)
        << missing.err;
    // Exactly two, one for each line of the message: a third would mean that the line end in the
    // file's name got through.
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 2) << missing.err;
}

TEST_F(CliContract, AFloppySetWithAMissingMultisoundFileWarnsAndSucceeds)
{
    FloppySystem floppy;
    floppy.slotNames = {{0, "A       "}};
    floppy.directory = {{"HERE    ", 5}, {"GONE    ", 5}};
    writeFile(dir.file("SYS.DS1"), floppy.bytes());
    // GONE.DMS is left out on purpose, so one entry of the directory loads and the other does not.
    writeFile(dir.file("HERE.DMS"), dmsFile({5}));
    for (const auto& args : std::vector<std::vector<std::string>>{{"info", dir.file("SYS.DS1")},
                                                                  {"convert", dir.file("SYS.DS1"), dir.file("out.dssdsk")}}) {
        SCOPED_TRACE(args[0]);
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.err.empty()) << "nothing said of the missing GONE.DMS";
        std::istringstream lines(r.err);
        // Each line has to be a warning by itself, so a problem that spills onto a second line
        // fails too.
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("warning: ", 0), 0u) << line;
        EXPECT_NE(r.err.find("GONE"), std::string::npos) << r.err;
    }
    // The convert still writes its Disk, although a multisound file is missing.
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.dssdsk")));
}

} // namespace
