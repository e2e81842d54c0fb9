// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressBar.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <thread>
#else
#include <unistd.h>
#endif

namespace {

std::atomic<bool> interrupted{false};

#ifdef _WIN32
std::atomic<bool> listening{false};

// Runs on a thread of its own that the system starts. Closing the console ends the process as
// soon as this returns, so it waits (a little less than the system's five seconds) for the
// command to wind down: remove its temporary files and leave the target as it was.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    interrupted = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        for (int i = 0; i < 80 && listening.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return FALSE;
    }
    return TRUE;
}

bool isConsole(DWORD handleId)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handleId), &mode) != 0;
}
#else
using Handler = void (*)(int);
Handler previousInt = SIG_DFL;
Handler previousTerm = SIG_DFL;

void onInterrupt(int)
{
    interrupted = true;
}
#endif

// Set while a bar is drawn on a line not yet ended; and once any bar has been drawn.
std::atomic<bool> barLineOpen{false};
std::atomic<bool> barDrawn{false};

int percentOf(std::uint32_t current, std::uint32_t total)
{
    const double fraction =
        total > 0 ? static_cast<double>(std::min(current, total)) / static_cast<double>(total) : 0.0;
    return static_cast<int>(fraction * 100.0 + 0.5);
}

struct BarState {
    BarState() = default;
    BarState(const BarState&) = delete;
    BarState& operator=(const BarState&) = delete;
    ~BarState()
    {
        if (barLineOpen.exchange(false))
            std::fputc('\n', stderr);
    }

    int shownPercent = -1;
    std::string shownText;
    std::string shownTime;
};

} // namespace

std::string progressBarLine(const std::string& text, std::uint32_t current, std::uint32_t total,
                            const std::string& timeLeft)
{
    constexpr int width = 30;
    // The bar is drawn from the percentage it shows, so that one percentage is always one bar: a
    // transfer's stages count their units a little differently, and the next stage can start a
    // few units below where the last one ended.
    const int shown = percentOf(current, total);
    const int filled = std::min(width, std::max(0, shown * width / 100));
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#')
                       + std::string(static_cast<std::size_t>(width - filled), '.') + "] ";
    const std::string percent = std::to_string(shown);
    line += std::string(percent.size() < 3 ? 3 - percent.size() : 0, ' ') + percent + "% ";
    for (const char c : text)
        line += c >= 0x20 && c < 0x7F ? c : '?';
    if (!timeLeft.empty()) {
        line.erase(line.find_last_not_of(' ') + 1);
        line += " - " + timeLeft;
    }
    return line;
}

bool stderrIsTerminal()
{
#ifdef _WIN32
    return isConsole(STD_ERROR_HANDLE);
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

bool stdinIsTerminal()
{
#ifdef _WIN32
    return isConsole(STD_INPUT_HANDLE);
#else
    return ::isatty(STDIN_FILENO) != 0;
#endif
}

namespace {

// Draws the bar for one progress call, on a terminal only, when what it shows has changed.
TimedProgressCallback barDrawer(const std::atomic<bool>& cancel)
{
    const bool terminal = stderrIsTerminal();
    auto state = std::make_shared<BarState>();
    return [&cancel, terminal, state](std::string message, std::uint32_t current, std::uint32_t total, bool done,
                                      const std::string& timeLeft) {
        if (terminal) {
            const std::string text = done ? "Done" : message;
            const int percent = percentOf(current, total);
            if (percent != state->shownPercent || text != state->shownText || timeLeft != state->shownTime) {
                std::fprintf(stderr, "\r%s\x1b[K", progressBarLine(text, current, total, timeLeft).c_str());
                if (done)
                    std::fputc('\n', stderr);
                barLineOpen = !done;
                barDrawn = true;
                std::fflush(stderr);
                state->shownPercent = percent;
                state->shownText = text;
                state->shownTime = timeLeft;
            }
        }
        return !cancel.load();
    };
}

} // namespace

ProgressCallback terminalProgress(const std::atomic<bool>& cancel)
{
    return [draw = barDrawer(cancel)](std::string message, std::uint32_t current, std::uint32_t total, bool done) {
        return draw(std::move(message), current, total, done, {});
    };
}

ProgressCallback terminalProgress(const std::atomic<bool>& cancel, TransferClock clock)
{
    return withTimeLeft(clock, barDrawer(cancel));
}

TimedProgressCallback timedTerminalProgress(const std::atomic<bool>& cancel)
{
    return barDrawer(cancel);
}

void showWaitingStatus(const std::string& text)
{
    if (!stderrIsTerminal())
        return;
    std::fprintf(stderr, "\r%s\x1b[K", progressBarLine(text, 0, 0).c_str());
    std::fflush(stderr);
    barLineOpen = true;
}

void clearWaitingStatus()
{
    if (!stderrIsTerminal() || !barLineOpen.exchange(false))
        return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
}

ExportProgress exportProgress(ProgressCallback bar)
{
    return [bar = std::move(bar)](const std::string& text, int done, int total) {
        const bool finished = done >= total;
        const bool goOn = bar(text, static_cast<std::uint32_t>(std::max(done, 0)),
                              static_cast<std::uint32_t>(std::max(total, 0)), finished);
        if (!goOn && !finished)
            throw std::runtime_error("Cancelled.");
    };
}

CancelOnInterrupt::CancelOnInterrupt()
{
    interrupted = false;
    barDrawn = false;
#ifdef _WIN32
    listening = true;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    previousInt = std::signal(SIGINT, onInterrupt);
    previousTerm = std::signal(SIGTERM, onInterrupt);
#endif
}

CancelOnInterrupt::~CancelOnInterrupt()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    listening = false;
#else
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
#endif
    // The terminal echoed ^C where the cursor stood; a bar ends its own line.
    if (stderrIsTerminal() && interrupted && !barDrawn)
        std::fputc('\n', stderr);
}

const std::atomic<bool>& CancelOnInterrupt::flag() const
{
    return interrupted;
}
