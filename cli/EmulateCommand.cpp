// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli emulate: the virtual DSS-1 on a new pseudo-terminal, for anything that speaks MIDI
// over a byte stream (this program's own "/" device names among them).
#include "CliSupport.h"
#include "Commands.h"

#include "Dss1Emulator.h"
#include "EmulatorFaultNames.h"

#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include "EmulatorMemoryFile.h"
#include "EmulatorStreamBridge.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// The defaults apply when an option is absent: no memory file, MIDI channel 1 (index 0), unpaced
// bytes.
struct EmulateOptions {
    std::optional<std::string> state;
    std::uint8_t channel = 0; // index 0-15
    bool paced = false;
    EmulatorFaults faults;
};

// nullopt on a usage error; a fault that is not known is said first.
std::optional<EmulateOptions> parseEmulateOptions(const CommandArgs& args)
{
    EmulateOptions options;
    for (const auto& value : args.values("--state")) {
        if (value.empty())
            return std::nullopt;
        options.state = value;
    }
    for (const auto& value : args.values("--channel")) {
        if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int channel = std::stoi(value);
        if (channel < 1 || channel > 16)
            return std::nullopt;
        options.channel = static_cast<std::uint8_t>(channel - 1);
    }
    for (const auto& value : args.values("--baud")) {
        if (value != "31250" && value != "0")
            return std::nullopt;
        options.paced = value == "31250";
    }
    for (const auto& value : args.values("--fault")) {
        try {
            applyEmulatorFault(options.faults, value);
        } catch (const std::invalid_argument& e) {
            std::cerr << terminalMessage(e.what()) << '\n';
            return std::nullopt;
        }
    }
    return options;
}

#ifndef _WIN32

// A new pseudo-terminal pair: the emulator holds the master; a client opens the slave by its path.
// Raw from the start, so that nothing is echoed or translated before a client sets its own mode.
class PseudoTerminalMaster {
public:
    PseudoTerminalMaster()
    {
        // O_NOCTTY keeps the new terminal from becoming this process's controlling terminal.
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0)
            throw std::runtime_error("Could not make a pseudo-terminal for the emulator.");
        ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
        const char* name = ::ptsname(fd_);
        if (name == nullptr)
            throw std::runtime_error("Could not make a pseudo-terminal for the emulator.");
        // Copied, because ptsname returns a buffer that a later call may overwrite.
        slavePath_ = name;
        termios mode{};
        // Raw mode is set if the terminal allows it; a failure here is not treated as an error.
        if (::tcgetattr(fd_, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(fd_, TCSANOW, &mode);
        }
    }
    ~PseudoTerminalMaster()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    PseudoTerminalMaster(const PseudoTerminalMaster&) = delete;
    PseudoTerminalMaster& operator=(const PseudoTerminalMaster&) = delete;

    int fd() const { return fd_; }
    const std::string& slavePath() const { return slavePath_; }

private:
    int fd_ = -1;
    std::string slavePath_;
};

// The signals that end the command, held back from every thread so that the main thread alone
// takes them, with sigwait, and ends the emulator in order.
class EndingSignals {
public:
    // Threads inherit the signal mask of the thread that creates them, so blocking here covers
    // those started later. The former mask is kept for the destructor to restore.
    EndingSignals()
    {
        sigemptyset(&set_);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set_, signal);
        ::pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~EndingSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    void wait() const
    {
        int signal = 0;
        // sigwait returns an error number on failure, so the loop tries again until a signal was
        // really taken. Which one it was does not matter: all three end the command alike.
        while (::sigwait(&set_, &signal) != 0) {
        }
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
};

#endif

} // namespace

const char* emulateFaultHelp()
{
    static const std::string usage = [] {
        std::string text = "Faults (--fault NAME, or NAME=K for the K-th message where K is shown; NAME=K+ for the\n"
                           "K-th and every later one, NAME=always for every one, where + is shown):\n";
        for (const auto& fault : emulatorFaultNames()) {
            std::string name = std::string(fault.name) + (fault.repeats ? "[=K[+]]" : fault.counted ? "[=K]" : "");
            name.resize(std::max<std::size_t>(name.size() + 1, 25), ' ');
            text += "  " + name + fault.meaning + "\n";
        }
        return text;
    }();
    return usage.c_str();
}

int runEmulate(const CommandArgs& args)
{
    const auto options = parseEmulateOptions(args);
    if (!options)
        return args.usageError();
#ifdef _WIN32
    throw std::runtime_error("tabrel-cli emulate needs pseudo-terminals, which Windows does not have.");
#else
    const EndingSignals signals; // before any thread starts

    auto emulator = std::make_shared<Dss1Emulator>(options->channel);
    emulator->setThrottled(options->paced);
    std::mutex errMutex;
    std::unique_ptr<EmulatorMemoryFile> memory;
    if (options->state) {
        memory = std::make_unique<EmulatorMemoryFile>(emulator, *options->state, [&](const std::string& failure) {
            std::lock_guard lock(errMutex);
            std::cerr << "warning: " << terminalSafe(failure) << std::endl; // one line
        });
        memory->acquire();
    }
    emulator->setFaults(options->faults);

    PseudoTerminalMaster terminal;
    EmulatorStreamBridge bridge(*emulator, terminal.fd());
    bridge.start();
    std::cout << terminal.slavePath() << std::endl;

    signals.wait();
    bridge.stop();
    if (memory) {
        if (const auto failure = memory->release()) {
            std::lock_guard lock(errMutex);
            std::cerr << terminalMessage(*failure) << '\n';
            return 1;
        }
    }
    return 0;
#endif
}
