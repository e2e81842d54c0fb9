// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli devices, receive and send against the built-in emulator, run as the user runs them.
#include "Disk.h"
#include "Dss1Emulator.h"
#include "EmulatorFixture.h"
#include "MidiSettings.h"
#include "ProgressBar.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

// Byte streams and terminals are POSIX's: the tests that put the instrument behind one are too.
#ifndef _WIN32
#include "EmulatorStreamBridge.h"
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

using CliRun = ProgramRun;

#ifndef _WIN32
// Wraps text as one single-quoted word for the POSIX shell. Nothing can be escaped inside single
// quotes, so a quote in the text closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}
#endif

// Binary mode keeps line ends as they are, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string and no error, so check first that the command that
// wrote it succeeded.
std::string slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives each test a private folder that holds its settings, its emulator data and its Disks. Every
// command runs as a separate process, so the tests see what a user would: exit status, output, and
// the files left behind.
class Cli : public ::testing::Test {
protected:
    Cli()
    {
        // The random number keeps apart test processes that run in parallel, and the test name
        // tells whose folder it is.
        dir = fs::temp_directory_path() / ("tabrel-cli-midi-" + std::to_string(std::random_device()()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The settings folder must exist before writeSettings, because opening an output stream
        // creates a file but no folders. The settings file itself is left out, so a test that does
        // not write one runs without settings.
        fs::create_directories(dir / "config" / "Tabrel");
    }
    ~Cli() override { fs::remove_all(dir); }

    // Puts the given VALUE elements into the file unescaped, so a test can choose their exact
    // spelling. A second call replaces the first. The stream is a temporary that closes at the end
    // of the statement, so the file is complete before a command reads it.
    void writeSettings(const std::string& values)
    {
        std::ofstream(dir / "config" / "Tabrel" / "Tabrel.config")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" << values << "</PROPERTIES>\n";
    }

    // The program with these arguments and the test's settings and data folders, as a user runs it.
    CliRun run(const std::vector<std::string>& args) const
    {
        // Its own data folder too: the built-in emulator's memory file is locked while a command
        // uses it, and tests run in parallel. (On Windows both are APPDATA: the settings' last.)
        return runProgram(TABREL_CLI_PATH, args,
                          {{kDataFolderVariable, (dir / "data").string()}, {kSettingsFolderVariable, (dir / "config").string()}});
    }

#ifndef _WIN32
    // The shell command that runs the program with these arguments, its standard output and
    // error going to the given paths.
    std::string commandLine(const std::vector<std::string>& args, const std::string& out, const std::string& err) const
    {
        // Assignments placed before a command apply to that command alone, so the test process
        // keeps its own environment.
        std::string command = "XDG_CONFIG_HOME=" + quoted((dir / "config").string())
                              + " XDG_DATA_HOME=" + quoted((dir / "data").string()) + " " + quoted(TABREL_CLI_PATH);
        for (const auto& arg : args)
            command += " " + quoted(arg);
        return command + " >" + quoted(out) + " 2>" + quoted(err) + " </dev/null";
    }

    // std::system returns a wait status, not an exit code, so it has to be unpacked. A shell that
    // did not exit normally gives -1, which matches no status expected here.
    static int exitStatus(const std::string& command)
    {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
#endif

    fs::path dir;
};

const std::vector<std::string> kEmulator = {"--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"};

// Takes args by value, so the caller's list and kEmulator stay unchanged. The extra options land
// after the command and its operands.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(Cli, DevicesListsTheEmulatorLast)
{
    const CliRun r = run({"devices"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Inputs:\n", 0), 0u);
    const auto outputs = r.out.find("Outputs:\n");
    ASSERT_NE(outputs, std::string::npos);
    // Cutting the text at "Outputs:" tests the input list by itself. The leading line end in the
    // pattern makes the name fill its whole line, so a port whose name merely ends the same way
    // does not pass.
    EXPECT_TRUE(r.out.substr(0, outputs).ends_with("\nDSS-1 Emulator\n"));
    EXPECT_TRUE(r.out.ends_with("\nDSS-1 Emulator\n"));
}

TEST_F(Cli, ReceiveCreatesTheDiskAndNamesSystemsByTheAppsRule)
{
    const std::string disk = (dir / "new.dssdsk").string();
    // The settings name the emulator (one name spelt with entities) and channel 1.
    writeSettings("  <VALUE name=\"midiindevice\" val=\"DSS-1&#32;Emulator\"/>\n"
                  "  <VALUE val=\"DSS&#x2D;1 Emulator\" name=\"midioutdevice\"/>\n"
                  "  <VALUE name=\"midichannel\" val=\"1\"/>\n");
    // This run has no device options, so it succeeds only if both names are decoded from the
    // settings: &#32; is a space and &#x2D; a hyphen. The second element also has its attributes
    // in the other order.
    CliRun r = run({"receive", disk});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The Disk now exists, so this receive must add to it and take the next free default name.
    r = run(with({"receive", disk}, kEmulator));
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(with({"receive", disk, "--name", "Mine", "--channel", "1"}, kEmulator));
    ASSERT_EQ(r.status, 0) << r.err;

    Disk loaded;
    loaded.load(disk);
    EXPECT_EQ(loaded.name, "New Disk");
    EXPECT_EQ(loaded.systemNames(), (std::vector<std::string>{"New System 1", "New System 2", "Mine"}));
    // An emulator nobody has changed holds the System the command received, since each test's data
    // folder starts empty.
    Dss1Emulator fresh;
    SystemImage image = loaded.systemImage("New System 2");
    expectSameImage(image, fresh.system());
}

TEST_F(Cli, FailedReceiveLeavesTheDiskAsItWas)
{
    const std::string disk = (dir / "kept.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);
    const std::string before = slurp(disk);

    CliRun r = run({"receive", disk, "--in", "No Such Port", "--out", "DSS-1 Emulator"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Midi Input device not found.\n");
    // With both names empty it is the input that gets reported, so the output message below needs
    // a valid input name.
    r = run({"receive", disk}); // no settings file: empty device names
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Midi Input device not found.\n");
    EXPECT_EQ(slurp(disk), before);

    const std::string missing = (dir / "missing.dssdsk").string();
    EXPECT_EQ(run({"receive", missing, "--in", "DSS-1 Emulator", "--out", "Nowhere"}).err, "MIDI Output device not found.\n");
    // A failed receive must not leave a new, empty Disk behind either.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Cli, AnInstrumentOnAnotherChannelIsNamedAtOnce)
{
    // The built-in emulator listens on channel 1; a command set to channel 5 would wait out every
    // request it ignores. It fails before the transfer instead, naming both channels.
    const std::string disk = (dir / "kept.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);
    const std::string before = slurp(disk);
    const std::string message = "The DSS-1 answered on MIDI channel 1, not on channel 5 as set. Set the channel to 1, "
                                "or set the DSS-1 to channel 5.\n";
    // The send names the System just received and passes --yes, so neither a missing System nor
    // the confirmation can end it before the channel check.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"receive", disk, "--channel", "5"},
                                                     std::vector<std::string>{"send", disk, "#1", "--yes", "--channel", "5"}}) {
        SCOPED_TRACE(command[0]);
        const auto started = std::chrono::steady_clock::now();
        const CliRun r = run(with(command, kEmulator));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
    }
    EXPECT_EQ(slurp(disk), before);
}

#ifndef _WIN32
// An emulator behind a pseudo-terminal, which the command opens by its path.
struct BridgedEmulator {
    // Without a pseudo-terminal the path is empty and the bridge stays idle. Tests check the path
    // and skip before they use the instrument.
    BridgedEmulator()
    {
        if (!path.empty())
            bridge.start();
    }

    // Members are initialised in the order declared: path and bridge both read from pty, and
    // bridge refers to emulator, so both must come after what they use.
    PseudoTerminal pty;
    const std::string path = pty.slavePath();
    Dss1Emulator emulator;
    EmulatorStreamBridge bridge{emulator, pty.master()}; // last: stops before the others go
};

TEST_F(Cli, ReceiveFailingMidwayLeavesTheDiskAsItWas)
{
    BridgedEmulator instrument;
    if (instrument.path.empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    EmulatorFaults faults;
    faults.wrongChecksumInPcmReply = FaultStrike::from(2); // from the second sample reply on
    instrument.emulator.setFaults(faults);
    const std::vector<std::string> bridged = {"--in", instrument.path, "--out", instrument.path};
    // The second sample reply is asked for twice more before the receive gives up.
    const std::string tries = "its checksum did not match.\nReceived data checksum failed.\n";

    const std::string disk = (dir / "kept.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);
    const std::string before = slurp(disk);
    CliRun r = run(with({"receive", disk}, bridged));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.ends_with(tries)) << r.err;
    EXPECT_EQ(r.err.rfind("warning: ", 0), 0u) << r.err;
    EXPECT_EQ(slurp(disk), before);

    instrument.emulator.setFaults(faults);
    const std::string missing = (dir / "missing.dssdsk").string();
    EXPECT_TRUE(run(with({"receive", missing}, bridged)).err.ends_with(tries));
    EXPECT_FALSE(fs::exists(missing));
}

// One spoiled reply is asked for again: a warning says which, and the receive stores the System
// exactly as the instrument holds it.
TEST_F(Cli, ASpoiledReplyIsAskedForAgainWithOneWarning)
{
    BridgedEmulator instrument;
    if (instrument.path.empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    instrument.emulator.load(makeImage({3000, 500}));
    EmulatorFaults faults;
    faults.wrongChecksumInPcmReply = 2; // words 2000-2999 of the first multisound, once
    instrument.emulator.setFaults(faults);

    const std::string disk = (dir / "retried.dssdsk").string();
    const CliRun r = run({"receive", disk, "--in", instrument.path, "--out", instrument.path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "warning: Asked the DSS-1 again for the sample data of words 2000-2999 (try 2 of 3): its checksum "
                     "did not match.\n");
    Disk loaded;
    loaded.load(disk);
    expectSameImage(loaded.systemImage("New System 1"), instrument.emulator.system());
}

// Slow: the instrument is throttled to MIDI speed so that the receive is still running when the
// command is asked to stop (SIGTERM, handled as Ctrl+C is) a second after it started.
TEST_F(Cli, SlowCancelledReceiveLeavesTheDiskAsItWas)
{
    BridgedEmulator instrument;
    if (instrument.path.empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    const std::string disk = (dir / "kept.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);
    const std::string before = slurp(disk);
    instrument.emulator.setThrottled(true);

    const std::string started = commandLine({"receive", disk, "--in", instrument.path, "--out", instrument.path},
                                            (dir / "out").string(), (dir / "err").string());
    EXPECT_EQ(exitStatus(started + " & pid=$!; sleep 1; kill -TERM $pid; wait $pid"), 1);
    EXPECT_EQ(slurp(dir / "err"), "Cancelled.\n");
    EXPECT_EQ(slurp(disk), before);
}

#endif

TEST(ProgressBarLine, ShowsTheShareDoneAndOnlyPrintableText)
{
    EXPECT_EQ(progressBarLine("Program: PIANO  1", 1, 2), "[###############...............]  50% Program: PIANO  1");
    EXPECT_EQ(progressBarLine("Done", 7, 7), "[##############################] 100% Done");
    EXPECT_EQ(progressBarLine("Multisound list", 0, 0), "[..............................]   0% Multisound list");
    EXPECT_EQ(progressBarLine("Program: \x1b[2J\x07\x9b" "1\x7f", 0, 1),
              "[..............................]   0% Program: ?[2J??1?");
    // One percentage, one bar: a receive's last program (2886 of 84478 units) and its first
    // multisound (2670 of the same) both show 3%.
    EXPECT_EQ(progressBarLine("Program: DEMO END", 2886, 84478), "[..............................]   3% Program: DEMO END");
    EXPECT_EQ(progressBarLine("Multisound: SAWPAD  ", 2670, 84478),
              "[..............................]   3% Multisound: SAWPAD  ");
    EXPECT_EQ(progressBarLine("x", 1035, 1000), "[##############################] 100% x"); // never past its end
    // A transfer's time left follows the text; the longest status and time fit an 80-column line.
    const std::string longest = progressBarLine("Multisound: SAWPAD12", 2670, 84478, "a few seconds left");
    EXPECT_EQ(longest, "[..............................]   3% Multisound: SAWPAD12 - a few seconds left");
    EXPECT_LT(longest.size(), 80u);
    EXPECT_EQ(progressBarLine("Multisound: SAWPAD  ", 42239, 84478, "2 min 40 s left"),
              "[###############...............]  50% Multisound: SAWPAD - 2 min 40 s left");
}

#ifndef _WIN32
TEST_F(Cli, BarOnATerminalShowsSafeNamesAndEndsItsLineBeforeAnError)
{
    BridgedEmulator instrument;
    PseudoTerminal terminal;
    if (instrument.path.empty() || terminal.slavePath().empty())
        GTEST_SKIP() << "no pseudo-terminal available";
    SystemImage image = instrument.emulator.system();
    image.programs[0].name = "\x1b[2JBAD!";
    instrument.emulator.load(image);
    EmulatorFaults faults;
    faults.wrongChecksumInPcmReply = FaultStrike::from(2);
    instrument.emulator.setFaults(faults);

    const std::vector<std::string> args = {"receive", (dir / "d.dssdsk").string(), "--in", instrument.path,
                                           "--out", instrument.path};
    EXPECT_EQ(exitStatus(commandLine(args, (dir / "out").string(), terminal.slavePath())), 1);

    ::fcntl(terminal.master(), F_SETFL, ::fcntl(terminal.master(), F_GETFL) | O_NONBLOCK);
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal.master(), buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));
    EXPECT_NE(shown.find("% Program: ?[2JBAD!"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left\x1b[K"), std::string::npos) << shown; // the time left, once the list is in
    EXPECT_EQ(shown.find("\x1b[2J"), std::string::npos);
    // The bar gives way to each warning on its line; the terminal turns each line end into CR LF.
    EXPECT_NE(shown.find("\r\x1b[Kwarning: Asked the DSS-1 again for "), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("(try 3 of 3): its checksum did not match.\r\nReceived data checksum failed.\r\n"))
        << shown;
}
#endif

TEST_F(Cli, SendNeedsYesWithoutATerminal)
{
    const std::string disk = (dir / "send.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);

    CliRun r = run(with({"send", disk, "#1"}, kEmulator));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("usage: ", 0), 0u);

    r = run(with({"send", disk, "#1", "--yes"}, kEmulator));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    r = run(with({"send", disk, "#2", "--yes"}, kEmulator));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The Disk has no System number 2 (it holds 1).\n");
}

#ifndef _WIN32
// A disk too full for the emulator's memory file (the file-size limit stands in for one, and
// holds for root too): the send fails naming the file, which keeps the System it held.
TEST_F(Cli, SendTheEmulatorCannotKeepFailsAndItsFileKeepsTheOldSystem)
{
    const std::string disk = (dir / "send.dssdsk").string();
    ASSERT_EQ(run(with({"receive", disk}, kEmulator)).status, 0);
    const fs::path memory = dir / "data" / "Tabrel" / "emulator.dssdsk";
    const std::string before = slurp(memory);
    {
        Disk changed;
        changed.load(disk);
        changed.systems[0].programs[0].name = "CHANGED ";
        changed.save(disk);
    }

    const std::string err = (dir / "err").string();
    EXPECT_EQ(exitStatus("ulimit -f 2; " + commandLine(with({"send", disk, "#1", "--yes"}, kEmulator), (dir / "out").string(), err)),
              1);
    EXPECT_EQ(slurp(err), "The emulator's memory could not be written. Unable to write the file " + memory.string()
                              + ": File too large\n");
    EXPECT_EQ(slurp(memory), before);

    const std::string received = (dir / "received.dssdsk").string();
    ASSERT_EQ(run(with({"receive", received}, kEmulator)).status, 0);
    Disk loaded;
    loaded.load(received);
    EXPECT_EQ(loaded.systems[0].programs[0].name, Dss1Emulator().programs()[0].name);
}
#endif

TEST_F(Cli, UsageErrors)
{
    // Each line has one mistake: a missing or surplus operand, a channel just outside 1 to 16, an
    // option without its value, or an option that belongs to the other command.
    for (const auto& args : std::vector<std::vector<std::string>>{{"receive"},
                                                                  {"receive", "a", "b"},
                                                                  {"receive", "a", "--channel", "0"},
                                                                  {"receive", "a", "--channel", "17"},
                                                                  {"receive", "a", "--in"},
                                                                  {"receive", "a", "--yes"},
                                                                  {"send", "a"},
                                                                  {"send", "a", "b", "--name", "x"},
                                                                  {"devices", "extra"}}) {
        EXPECT_EQ(run(args).status, 2) << args[0] << " " << args.size();
    }
}

TEST(MidiSettingsFile, ReadsWhatTheFrameworkWrites)
{
    using Values = std::map<std::string, std::string>;
    // As the framework's properties file writes it: CRLF line ends, character references for
    // everything outside printable ASCII, spaces kept as they are.
    const std::string written =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
        "  <VALUE name=\"midiindevice\" val=\"A &amp; B &lt;1&gt; &quot;x&quot; 'y' &#233; &#9835; "
        "tab&#9;here&#10;line  two spaces \"/>\r\n"
        "  <VALUE name=\"midioutdevice\" val=\"\"/>\r\n"
        "  <VALUE name=\"midichannel\" val=\"10\"/>\r\n"
        "</PROPERTIES>\r\n";
    // Whole maps are compared, so a value that should have been ignored fails a case just as a
    // missing one does. Character references come out as UTF-8: &#233; gives C3 A9 and &#9835;
    // gives E2 99 AB. VALUES is a different element from VALUE, and an element without both name
    // and val is dropped. The text cut in half ends inside the first value, so nothing is taken
    // from it.
    const struct {
        const char* name;
        std::string text;
        Values expected;
    } cases[] = {
        {"framework file", written,
         {{"midiindevice", "A & B <1> \"x\" 'y' \xC3\xA9 \xE2\x99\xAB tab\there\nline  two spaces "},
          {"midioutdevice", ""},
          {"midichannel", "10"}}},
        {"single quotes, other elements and incomplete values",
         "<PROPERTIES><VALUE name='midichannel' val='3'/><VALUES name=\"a\" val=\"no\"/>"
         "<VALUE name=\"b\"/><VALUE val=\"c\"/></PROPERTIES>",
         {{"midichannel", "3"}}},
        {"cut short", written.substr(0, written.size() / 2), {}},
        {"another root element", "<SETTINGS><VALUE name=\"midichannel\" val=\"3\"/></SETTINGS>", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePropertiesXml(c.text), c.expected) << c.name;
}

} // namespace
