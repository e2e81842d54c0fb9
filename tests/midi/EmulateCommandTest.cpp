// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli emulate run as a user runs it: a System sent into it by one process and received by
// another, byte for byte, still there after a restart; its channel, pacing and faults; what it
// refuses.
#include "Disk.h"
#include "EmulatorFaultNames.h"
#include "EmulatorFixture.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the command-line program in child processes and checks its emulator from outside: exit
// statuses, both output streams and the disk files it leaves. The usual path is to start an
// emulator, read the terminal path from its first output line, hand that path to a second,
// short-lived process that sends or receives, and then end the emulator with a signal. Each test
// has its own folder, shared by its children for disks, error files, settings and data. Systems
// are compared as loaded images, and a file that must stay untouched is compared as raw bytes.
std::string slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The status is what finish() returns: the exit code, or -1 if a signal ended the process.
struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// tabrel-cli started directly (no shell), with its own settings and data folders, its standard
// output on a pipe and its standard error in a file.
class CliProcess {
public:
    CliProcess(const fs::path& dir, const std::vector<std::string>& args, const std::string& errName)
        : errPath_(dir / errName)
    {
        // This is the child's whole environment, since execve passes on nothing else; the user's
        // real settings and data folders are never named to it.
        std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                        "XDG_DATA_HOME=" + (dir / "data").string(), "PATH=/usr/bin:/bin"};
        std::vector<std::string> argv = {TABREL_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        // These arrays point into the strings of argv and env, so neither vector may change
        // between here and execve, which also needs the closing null pointer in each.
        std::vector<char*> cArgs, cEnv;
        for (auto& a : argv)
            cArgs.push_back(a.data());
        cArgs.push_back(nullptr);
        for (auto& e : env)
            cEnv.push_back(e.data());
        cEnv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe");
        const std::string err = errPath_.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            // O_TRUNC empties the file at each start, so an error file name used again holds the
            // text of the latest process only.
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // With /dev/null as its input, a command that asks a question reads end of file at
            // once instead of waiting for someone to type.
            const int inFd = ::open("/dev/null", O_RDONLY);
            ::dup2(inFd, 0);
            ::dup2(out[1], 1);
            ::dup2(errFd, 2);
            ::execve(cArgs[0], cArgs.data(), cEnv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~CliProcess()
    {
        // Reached with a live child when a failed ASSERT leaves the test before finish(). Killing
        // and reaping it here keeps an emulator from outliving its test.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    // The first line on its standard output, waiting at most 10 s; empty if none came.
    std::string firstLine()
    {
        std::string line;
        // One deadline covers the whole line: each turn polls only for the time left, so output
        // that trickles in cannot stretch the wait beyond 10 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.empty() || line.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char c;
            // Reading one byte at a time leaves everything after the newline in the pipe for
            // restOfOutput(). End of file before a newline gives an empty result, even if part of
            // a line had come.
            if (::read(out_, &c, 1) != 1)
                return {};
            line += c;
        }
        line.pop_back();
        return line;
    }
    // Sends the signal (none: lets it end by itself) and returns its exit status, or -1 when a
    // signal ended it.
    int finish(int signal = 0)
    {
        if (signal != 0)
            ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The process is reaped, so its number may be given to another one; -1 keeps the
        // destructor from killing that.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Complete only once the process has ended; before that it is whatever has been written so
    // far.
    std::string err() const { return slurp(errPath_); }
    // Blocks until the child's end of the pipe is closed, with no time limit, so it suits commands
    // that end by themselves.
    std::string restOfOutput()
    {
        std::string rest;
        char buffer[4096];
        for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;)
            rest.append(buffer, static_cast<std::size_t>(n));
        return rest;
    }

private:
    fs::path errPath_;
    pid_t pid_ = -1;
    int out_ = -1;
};

class Emulate : public ::testing::Test {
protected:
    Emulate()
    {
        // The process number and test name keep apart tests that run at the same time; a folder
        // left under the same name is cleared first.
        dir = fs::temp_directory_path() / ("tabrel-emulate-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Emulate() override { fs::remove_all(dir); }

    CliResult run(const std::vector<std::string>& args)
    {
        CliProcess process(dir, args, "run-err");
        // The pipe is drained before waiting. In the other order, a child with more output than
        // the pipe holds would block on writing while this process waits for it to end.
        const std::string out = process.restOfOutput();
        const int status = process.finish();
        return {status, out, process.err()};
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

std::vector<std::string> through(std::vector<std::string> args, const std::string& port)
{
    // The emulator offers a single terminal, which serves both directions, so the same path is
    // given twice.
    args.insert(args.end(), {"--in", port, "--out", port});
    return args;
}

SystemImage imageOnDisk(const std::string& path, unsigned row = 0)
{
    Disk disk;
    disk.load(path);
    return disk.systemImageAt(row);
}

TEST_F(Emulate, SendAndReceiveFromOtherProcessesByteExactAndKeptOverARestart)
{
    SystemImage mine = makeImage("Mine", {makeLoopedMultisound("STRINGS ", {2500, 300}), makeLoopedMultisound("BRASS   ", {40})});
    // Counting from 10 keeps the names distinct and eight characters long: MINE P10, MINE P11 and
    // so on.
    for (std::size_t k = 0; k < mine.programs.size(); ++k)
        mine.programs[k].name = "MINE P" + std::to_string(10 + k);
    mine.programs[7].params[3] = 0x7F;
    mine.multisounds[0]->mutablePcmData()[1] |= 0x03; // the two low-order bits travel too
    Disk source("Source");
    source.addSystem(mine);
    source.save(file("source.dssdsk"));
    const SystemImage sent = imageOnDisk(file("source.dssdsk")); // numbered as a send numbers it

    const std::string state = file("state.dssdsk");
    {
        CliProcess emulator(dir, {"emulate", "--state", state}, "emulate-err");
        const std::string port = emulator.firstLine();
        // Searching backwards from position 0 makes this a test of the prefix. An empty line, from
        // a timeout or an early exit, fails here too and prints the emulator's own error text.
        ASSERT_EQ(port.rfind("/dev/", 0), 0u) << port << emulator.err();
        const CliResult send = run(through({"send", file("source.dssdsk"), "Mine", "--yes"}, port));
        ASSERT_EQ(send.status, 0) << send.err;
        EXPECT_EQ(send.err, "");
        const CliResult receive = run(through({"receive", file("received.dssdsk")}, port));
        ASSERT_EQ(receive.status, 0) << receive.err;
        expectSameImage(imageOnDisk(file("received.dssdsk")), sent);
        // A status of 0 means the emulator handled the signal and exited normally; if the signal
        // itself had ended it, finish() would give -1.
        EXPECT_EQ(emulator.finish(SIGTERM), 0);
        EXPECT_EQ(emulator.err(), "");
    }
    // The state file is read after the emulator has ended, so this checks what it left on disk.
    expectSameImage(imageOnDisk(state), sent);
    {
        CliProcess emulator(dir, {"emulate", "--state", state}, "emulate-err");
        const std::string port = emulator.firstLine();
        // Nothing is sent to this second emulator, so what it returns can only come from the state
        // file.
        const CliResult receive = run(through({"receive", file("again.dssdsk")}, port));
        ASSERT_EQ(receive.status, 0) << receive.err;
        expectSameImage(imageOnDisk(file("again.dssdsk")), sent);
        EXPECT_EQ(emulator.finish(SIGINT), 0);
    }
}

TEST_F(Emulate, ChannelAndFaults)
{
    Disk source("Source");
    source.addSystem(makeImage("Small", {makeLoopedMultisound("SMALL   ", {30})}));
    source.save(file("source.dssdsk"));
    struct Case {
        std::vector<std::string> emulate;
        std::vector<std::string> command;
        int status;
        std::string err;
    };
    // The expected error text is compared whole. A fault that lasts through all three tries gives
    // two warnings, for tries 2 and 3, then the failure and status 1; damaged-list gives one
    // warning and status 0, because the second try succeeds.
    const std::vector<Case> cases = {
        {{"--channel", "5"}, {"receive", file("r.dssdsk"), "--channel", "5"}, 0, ""},
        {{"--fault", "wrong-checksum=2+", "--fault", "real-time-noise"}, {"receive", file("r.dssdsk")}, 1,
         "warning: Asked the DSS-1 again for the sample data of words 2000-3999 (try 2 of 3): its checksum did not match.\n"
         "warning: Asked the DSS-1 again for the sample data of words 2000-3999 (try 3 of 3): its checksum did not match.\n"
         "Received data checksum failed.\n"},
        {{"--fault", "damaged-list"}, {"receive", file("r.dssdsk")}, 0,
         "warning: Asked the DSS-1 again for the multisound list (try 2 of 3): its checksum did not match.\n"},
        {{"--fault", "write-error"}, {"send", file("source.dssdsk"), "#1", "--yes"}, 1,
         "warning: Sent the write request of program 1 to the DSS-1 again (try 2 of 3): it answered with a write error.\n"
         "warning: Sent the write request of program 1 to the DSS-1 again (try 3 of 3): it answered with a write error.\n"
         "Program read failed.\nThe DSS-1 now holds only part of the System. Send the System again to complete it.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"emulate"};
        args.insert(args.end(), c.emulate.begin(), c.emulate.end());
        CliProcess emulator(dir, args, "emulate-err");
        const std::string port = emulator.firstLine();
        ASSERT_FALSE(port.empty()) << emulator.err();
        const CliResult r = run(through(c.command, port));
        // The label is the value of the first emulator option, such as damaged-list, so each case
        // needs at least two entries in its emulate list.
        EXPECT_EQ(r.status, c.status) << c.emulate[1];
        EXPECT_EQ(r.err, c.err) << c.emulate[1];
        EXPECT_EQ(emulator.finish(SIGTERM), 0);
        // Lets the next case write to a fresh path. Removing a file that was never made, as after
        // the send, is not an error.
        fs::remove(file("r.dssdsk"));
    }
    EXPECT_FALSE(fs::exists(dir / "data")); // without --state nothing is kept
}

TEST_F(Emulate, HelpUsageAndStateFilesItRefuses)
{
    const CliResult help = run({"emulate", "--help"});
    EXPECT_EQ(help.status, 0);
    for (const auto& fault : emulatorFaultNames())
        EXPECT_NE(help.out.find(std::string("\n  ") + fault.name), std::string::npos) << fault.name;

    // Wrong arguments end with status 2, while a state file that cannot be used ends with status 1
    // further down. Channels 0 and 17 lie just outside MIDI's 1 to 16.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--channel", "0"},
                                                                  {"--channel", "17"},
                                                                  {"--baud", "9600"},
                                                                  {"--fault", "unplugged"},
                                                                  {"--fault", "write-error=2"},
                                                                  {"--state"},
                                                                  {"stray"}}) {
        std::vector<std::string> all = {"emulate"};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult r = run(all);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }

    Disk two("Two");
    two.addSystem(makeImage("A", {}));
    two.addSystem(makeImage("B", {}));
    two.save(file("two.dssdsk"));
    const std::string before = slurp(file("two.dssdsk"));
    const CliResult refused = run({"emulate", "--state", file("two.dssdsk")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, ""); // no terminal was offered
    EXPECT_EQ(refused.err, "The emulator's memory file " + file("two.dssdsk")
                               + " cannot be used; move it elsewhere, or name another, to start from the demo System.\n"
                                 "It holds 2 Systems; the emulator's memory is one.\n");
    EXPECT_EQ(slurp(file("two.dssdsk")), before);

    CliProcess first(dir, {"emulate", "--state", file("one.dssdsk")}, "emulate-err");
    // Waiting for the first emulator's line ensures it is up before the second one tries the same
    // file.
    ASSERT_FALSE(first.firstLine().empty());
    const CliResult second = run({"emulate", "--state", file("one.dssdsk")});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("is in use by another program"), std::string::npos) << second.err;
    // The first emulator must still be running and end normally after the second was turned away.
    EXPECT_EQ(first.finish(SIGTERM), 0);
}

// Slow: a receive of a System without multisounds at MIDI's 31250 baud. Its replies alone are
// 3027 bytes (identity 5, names 262, 32 programs of 86, the list 8), 0.97 s on the wire.
TEST_F(Emulate, SlowPacedAtMidiSpeed)
{
    Disk empty("Empty");
    empty.addSystem(makeImage("Nothing", {}));
    empty.save(file("empty.dssdsk"));
    // The prepared disk serves as the emulator's memory, so the receive carries no sample data and
    // its length is known.
    CliProcess emulator(dir, {"emulate", "--state", file("empty.dssdsk"), "--baud", "31250"}, "emulate-err");
    const std::string port = emulator.firstLine();
    ASSERT_FALSE(port.empty()) << emulator.err();
    const auto start = std::chrono::steady_clock::now();
    const CliResult r = run(through({"receive", file("r.dssdsk")}, port));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.status, 0) << r.err;
    // At 10 bits a byte, 3027 bytes take 30270 / 31250 = 0.969 s, just above this bound. No upper
    // bound is set, so a slow machine cannot fail the test.
    EXPECT_GE(took, std::chrono::milliseconds(950));
    EXPECT_EQ(emulator.finish(SIGTERM), 0);
}

} // namespace
